// Paraformer token timestamps: the four helpers, the merging of word
// pieces, and placement on voiced audio or in following slots.

#include "TessaroAudio/ASR/Paraformer/ParaformerManager.h"

#include <gtest/gtest.h>

using namespace tessaro;
namespace ml = platform::ml;

namespace {

// Logits whose position i chooses ids[i].
ml::MultiArray logitsChoosing(const std::vector<int64_t>& ids) {
  ml::MultiArray logits({1, static_cast<int64_t>(ids.size()), 16}, ml::DataType::float32);
  for (std::size_t i = 0; i < ids.size(); ++i) logits.setValue({0, static_cast<int64_t>(i), ids[i]}, 3.0);
  return logits;
}

ParaformerManager withVocabulary() {
  ParaformerModels models;
  models.vocabulary = {{3, "你"}, {4, "好"}, {5, "hel@@"}, {6, "▁lo"}, {7, ""}, {8, "▁"}};
  return ParaformerManager(models);
}

// Fires at upsampled steps 10, 25 and 40 (0.2 s, 0.5 s, 0.8 s), then the tail.
const std::vector<float> threeFires{0, 0, 0, 0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0.375f};

TEST(ParaformerTimestampsTests, Helpers) {
  EXPECT_EQ(ParaformerManager::cifWoHiddenFireIndices({0.6f, 0.6f, 0.6f, 0.6f}, 0.9999f), (std::vector<int64_t>{1, 3}));
  EXPECT_EQ(ParaformerManager::cifWoHiddenFireIndices({0.5f, 0.4999f, 2.5f}, 0.9999f), (std::vector<int64_t>{1, 2}));

  EXPECT_EQ(ParaformerManager::energyEnvelope(std::vector<float>(16000, 0.5f), 16000, 0.01).size(), 100u);
  EXPECT_EQ(ParaformerManager::energyEnvelope(std::vector<float>(16100, 0.5f), 16000, 0.01).size(), 100u);
  EXPECT_TRUE(ParaformerManager::energyEnvelope(std::vector<float>(160, 0.5f), 16000, 0.01).empty());
  std::vector<float> stepped(480, 0.0f);
  std::fill(stepped.begin() + 160, stepped.begin() + 320, -0.25f);
  EXPECT_EQ(ParaformerManager::energyEnvelope(stepped, 16000, 0.01), (std::vector<float>{0.0f, 0.25f, 0.0f}));

  EXPECT_EQ(ParaformerManager::smooth({0, 3, 0, 3}, 3), (std::vector<float>{1.5f, 1, 2, 1.5f}));
  EXPECT_EQ(ParaformerManager::smooth({0, 3, 0}, 3), (std::vector<float>{0, 3, 0}));
  EXPECT_EQ(ParaformerManager::smooth({0, 3, 0, 3}, 1), (std::vector<float>{0, 3, 0, 3}));

  EXPECT_EQ(ParaformerManager::percentile({4, 1, 3, 2}, 0.5f), 2.0f);
  EXPECT_EQ(ParaformerManager::percentile({4, 1, 3, 2}, 0.1f), 1.0f);
  EXPECT_EQ(ParaformerManager::percentile({4, 1, 3, 2}, 1.0f), 4.0f);
  EXPECT_EQ(ParaformerManager::percentile({}, 0.5f), 0.0f);
}

TEST(ParaformerTimestampsTests, WordPiecesMerge) {
  const struct {
    std::vector<TimestampedSegment> raw, merged;
  } cases[] = {
      {{{0.10, 0.20, "hel@@"}, {0.20, 0.35, "▁lo"}}, {{0.10, 0.35, "hello"}}},
      {{{0.0, 0.1, "a"}, {0.1, 0.2, "ab@@"}}, {{0.0, 0.1, "a"}, {0.1, 0.2, "ab"}}},
      {{{0.0, 0.1, "▁"}, {0.1, 0.2, "▁x"}}, {{0.1, 0.2, "x"}}},
      {{{-0.5, 0.1, "a@@"}, {0.1, 0.2, "b@@"}, {0.2, 0.3, "c"}, {0.3, 0.4, "d"}}, {{0.0, 0.3, "abc"}, {0.3, 0.4, "d"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParaformerManager::mergeWordPieces(c.raw), c.merged);
}

TEST(ParaformerTimestampsTests, SilenceGivesFollowingSlots) {
  const auto manager = withVocabulary();
  // Fires at 0.2, 0.5, 0.8 s: the first token's slot is its gap of 0.3 s, the
  // last token's the smaller of twice 0.3 and the 0.5 s left.
  const auto segments =
      manager.decodeWithTimestamps(logitsChoosing({3, 4}), 2, threeFires, std::vector<float>(16000, 0.0f));
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_EQ(segments[0].text, "你");
  EXPECT_DOUBLE_EQ(segments[0].startTime, 0.0);
  EXPECT_DOUBLE_EQ(segments[0].endTime, 0.5 - 0.2);
  EXPECT_EQ(segments[1].text, "好");
  EXPECT_DOUBLE_EQ(segments[1].startTime, 0.5 - 0.2);
  EXPECT_DOUBLE_EQ(segments[1].endTime, 0.8);
}

TEST(ParaformerTimestampsTests, VoicedRunsPlaceTokensAndShortRunsAreIgnored) {
  const auto manager = withVocabulary();
  // Voiced from 0.15 s to 0.30 s; smoothing widens it to envelope frames 14…30.
  std::vector<float> audio(16000, 0.0f);
  std::fill(audio.begin() + 2400, audio.begin() + 4800, 0.5f);
  const auto segments = manager.decodeWithTimestamps(logitsChoosing({3, 4}), 2, threeFires, audio);
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_DOUBLE_EQ(segments[0].startTime, 14 * 0.01);
  EXPECT_DOUBLE_EQ(segments[0].endTime, 30 * 0.01);
  // The second token's search starts at frame 29 and finds only two voiced frames.
  EXPECT_DOUBLE_EQ(segments[1].startTime, 30 * 0.01);
  EXPECT_DOUBLE_EQ(segments[1].endTime, 30 * 0.01 + 0.5);
}

TEST(ParaformerTimestampsTests, WrongFireCountsAreRescaledOnce) {
  const auto manager = withVocabulary();
  // Twelve fires for one token: rescaled to a total weight of 2, firing at
  // steps 6 and 12 (0.12 s and 0.24 s); the token's slot is the 0.12 s left.
  const auto segments =
      manager.decodeWithTimestamps(logitsChoosing({3}), 1, {1, 1, 1, 1}, std::vector<float>(3840, 0.0f));
  ASSERT_EQ(segments.size(), 1u);
  EXPECT_DOUBLE_EQ(segments[0].startTime, 0.0);
  EXPECT_NEAR(segments[0].endTime, 0.12, 1e-12);
}

TEST(ParaformerTimestampsTests, NothingToPlaceGivesNoSegments) {
  const auto manager = withVocabulary();
  const std::vector<float> silence(16000, 0.0f);
  EXPECT_TRUE(manager.decodeWithTimestamps(logitsChoosing({0, 1, 2, 7, 12}), 5, threeFires, silence).empty());
  EXPECT_TRUE(manager.decodeWithTimestamps(logitsChoosing({3}), 1, {0.1f}, silence).empty());  // one fire
  // Two fires after rescaling place one token; the others get no segment.
  const auto segments = manager.decodeWithTimestamps(logitsChoosing({3, 4, 4}), 3, {0.1f}, silence);
  ASSERT_EQ(segments.size(), 1u);
  EXPECT_EQ(segments[0].text, "你");
  // A token of "▁" alone gives no segment.
  const auto boundary = manager.decodeWithTimestamps(logitsChoosing({8, 4}), 2, threeFires, silence);
  ASSERT_EQ(boundary.size(), 1u);
  EXPECT_EQ(boundary[0].text, "好");
}

}  // namespace
