/*
 * These tests cover the token helpers for sliding-window TDT decoding: averaging confidences,
 * turning encoder frames into seconds, and dropping tokens that a newer window repeats from the
 * one before it. Each test calls the free functions with literal inputs and checks hand-worked
 * results. The confidence test installs a capturing log sink and removes it again at the end.
 */
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/AsrTokenProcessing.h"
#include "platform/core/Environment.h"
#include "platform/log/SystemLog.h"

#include <gtest/gtest.h>

namespace {

using namespace tessaro;
using namespace tessaro::AsrTokenProcessing;
using Ids = std::vector<int64_t>;

TEST(TokenConfidence, MeanOfTheTokensWithinBounds) {
  auto sink = std::make_shared<platform::CapturingLogSink>();
  platform::setSystemLog(sink);
  const AppLogger logger("AsrManager");
  // An empty result scores 0.1, and three tokens average to 0.8. A lone 0.05 is raised to the 0.1
  // floor, and this is not logged as missing confidences.
  EXPECT_FLOAT_EQ(calculateConfidence(3, true, std::vector<float>{0.9f, 0.8f, 0.7f}, logger), 0.1f);
  EXPECT_FLOAT_EQ(calculateConfidence(3, false, std::vector<float>{0.9f, 0.8f, 0.7f}, logger), 0.8f);
  EXPECT_FLOAT_EQ(calculateConfidence(1, false, std::vector<float>{0.05f}, logger), 0.1f);
  EXPECT_FALSE(sink->contains("Expected token confidences"));
  // A count of two with only one confidence falls back to 0.5 and logs the mismatch.
  EXPECT_FLOAT_EQ(calculateConfidence(2, false, std::vector<float>{0.9f}, logger), 0.5f);
  EXPECT_TRUE(sink->contains("Expected token confidences but got none - this should not happen"));
  platform::setSystemLog(nullptr);
}

TEST(TokenTimings, FramesBecomeSecondsWithTheEmissionDelay) {
  const TokenVocabulary vocabulary{{1, "\xE2\x96\x81hi"}, {2, "there"}};
  platform::MapEnvironment unset;
  struct Case {
    const char* what;
    Ids ids, frames, durations;
    std::vector<std::pair<double, double>> spans;
  };
  // With the delay unset, frame 10 starts at (10 − 1) × 0.08 = 0.72 s, and frame 0 stays at 0. A
  // token ends where the next one starts, and the last token ends one frame later. With durations,
  // frame 20 with duration 3 ends at 1.52 + 0.24 = 1.76. Tokens on equal frames each get one
  // frame. Output is ordered by frame.
  const Case cases[] = {
      {"next start ends a token", {1, 2, 3}, {10, 12, 20}, {}, {{0.72, 0.88}, {0.88, 1.52}, {1.52, 1.60}}},
      {"durations", {1, 2, 3}, {10, 12, 20}, {2, 0, 3}, {{0.72, 0.88}, {0.88, 1.52}, {1.52, 1.76}}},
      {"frame zero", {1}, {0}, {}, {{0.0, 0.08}}},
      {"equal frames", {1, 2}, {5, 5}, {}, {{0.32, 0.40}, {0.32, 0.40}}},
      {"sorted by frame", {1, 2}, {12, 10}, {}, {{0.72, 0.88}, {0.88, 0.96}}},
  };
  for (const auto& c : cases) {
    const std::vector<float> confidences(c.ids.size(), 0.9f);
    const auto timings = createTokenTimings(c.ids, c.frames, confidences, c.durations, vocabulary, unset);
    ASSERT_EQ(timings.size(), c.spans.size()) << c.what;
    for (std::size_t i = 0; i < timings.size(); ++i) {
      EXPECT_NEAR(timings[i].startTime, c.spans[i].first, 1e-9) << c.what << " #" << i;
      EXPECT_NEAR(timings[i].endTime, c.spans[i].second, 1e-9) << c.what << " #" << i;
    }
  }
  // The id 3 has no vocabulary entry and becomes "token_3". The leading word marker becomes a
  // space.
  const auto texts = createTokenTimings(Ids{1, 2, 3}, Ids{1, 2, 3}, std::vector<float>(3, 1.0f), {}, vocabulary, unset);
  EXPECT_EQ(texts[0].token, " hi");
  EXPECT_EQ(texts[1].token, "there");
  EXPECT_EQ(texts[2].token, "token_3");
  // When the ids and frames lists differ in length, the result is empty.
  EXPECT_TRUE(createTokenTimings(Ids{1, 2, 3}, Ids{1, 2}, std::vector<float>(3), {}, vocabulary, unset).empty());

  // At frame 10, a delay of 0 gives 0.80, +2 gives 0.64 and −1 gives 0.88. Each malformed value
  // keeps the default 0.72.
  const std::pair<const char*, double> delays[] = {{"0", 0.8}, {"+2", 0.64}, {"-1", 0.88}, {"x", 0.72}, {"", 0.72},
                                                   {"+-2", 0.72}, {"++2", 0.72}, {" 2", 0.72}, {"2 ", 0.72}};
  for (auto [value, start] : delays) {
    platform::MapEnvironment environment;
    environment.set("TDT_EMISSION_DELAY_FRAMES", value);
    const auto timing = createTokenTimings(Ids{1}, Ids{10}, std::vector<float>{1.0f}, {}, vocabulary, environment);
    EXPECT_NEAR(timing.at(0).startTime, start, 1e-9) << "delay " << value;
  }
}

TEST(TokenDeduplication, RemovesWhatTheNewerWindowRepeats) {
  const AppLogger logger("AsrManager");
  struct Case {
    const char* what;
    Ids previous, current;
    std::optional<Ids> previousFrames, currentFrames;
    Ids deduped;
    int64_t removed;
  };
  // A one-token overlap is removed only for 7883; the token 3 alone is kept. In "bounded search",
  // the match 3, 4 is found after skipping 9, so three tokens go. Current frames 60–62 block the
  // match that frames 20–22 allow.
  const Case cases[] = {
      {"exact overlap", {5, 6, 7, 8}, {7, 8, 9}, {}, {}, {9}, 2},
      {"punctuation at the seam", {1, 2, 7883}, {7883, 4, 5}, {}, {}, {4, 5}, 1},
      {"bounded search", {1, 2, 3, 4}, {9, 3, 4, 5}, {}, {}, {5}, 3},
      {"single shared token", {1, 2, 3}, {3, 4}, {}, {}, {3, 4}, 0},
      {"frames too far apart", {5, 6, 7, 8}, {7, 8, 9}, Ids{1, 2, 3, 4}, Ids{60, 61, 62}, {7, 8, 9}, 0},
      {"frames within tolerance", {5, 6, 7, 8}, {7, 8, 9}, Ids{1, 2, 3, 4}, Ids{20, 21, 22}, {9}, 2},
  };
  for (const auto& c : cases) {
    std::optional<std::span<const int64_t>> previousFrames, currentFrames;
    if (c.previousFrames) previousFrames = *c.previousFrames;
    if (c.currentFrames) currentFrames = *c.currentFrames;
    const auto result = removeDuplicateTokenSequence(c.previous, c.current, 12, previousFrames, currentFrames, 25, 20, logger);
    EXPECT_EQ(result.deduped, c.deduped) << c.what;
    EXPECT_EQ(result.removedCount, c.removed) << c.what;
  }
}

}  // namespace
