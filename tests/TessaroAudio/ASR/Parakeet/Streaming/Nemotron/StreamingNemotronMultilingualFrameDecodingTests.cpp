// Every decode path of the multilingual recognizer gives the same tokens,
// times, language and stream state for the same audio: the four per-frame
// model layouts, the speculative windows of several sizes, with and without
// the look-ahead encoder, reusable token arrays, float16 and padded outputs.

#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "tests/TessaroAudio/ASR/Parakeet/Streaming/Nemotron/MultilingualDecodingFixture.h"

#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

namespace ml = platform::ml;

// Chunk 0: the English tag, a word repeated on the next frame (fed back, so
// blank), two more words; chunk 1: a frame that never turns blank, the
// French tag (the stream stays English), a word on the last frame; chunk 2:
// a word, a silent frame, the same word (blank: it is the last token);
// chunk 3 (the padded tail): one word.
std::int64_t storyLabel(std::int64_t chunk, std::int64_t frame) {
  static const std::map<std::pair<std::int64_t, std::int64_t>, std::int64_t> labels{
      {{0, 1}, kEnglishTag}, {{0, 3}, 3},         {{0, 4}, 3},         {{0, 6}, 5}, {{0, 13}, 7},
      {{1, 0}, kEndless},    {{1, 2}, kFrenchTag}, {{1, 13}, 2},        {{2, 5}, 4}, {{2, 7}, 4},
      {{3, 0}, 9}};
  const auto found = labels.find({chunk, frame});
  return found == labels.end() ? 0 : found->second;
}

struct PathCase {
  const char* name;
  std::set<std::string> stems;
  std::map<std::string, std::string> variables;
  bool speculative = false;
  std::int64_t window = 4;
  ml::DataType projectionType = ml::DataType::float32;
  ml::DataType logitsType = ml::DataType::float32;
  bool padded = false;
  bool backed = true;
};

class MultilingualFrameDecodingTest : public MultilingualDecodingTest {};

TEST_F(MultilingualFrameDecodingTest, EveryPathGivesTheSameStream) {
  const std::set<std::string> projectedFused{"encoder", "decoder_joint_noencproj"};
  const std::set<std::string> argmaxFused{"encoder", "decoder_joint_argmax"};
  const std::set<std::string> fused{"encoder", "decoder_joint"};
  const std::vector<PathCase> cases{
      {"B3+B1", projectedFused, {}},
      {"B2", argmaxFused, {}},
      {"B1", fused, {}},
      {"bare", kBareStems, {}},
      {"bare without look-ahead", kBareStems, {{"TESSAROAUDIO_DISABLE_TRIPLE_STAGE", ""}}},
      {"B1 with new token arrays", fused, {{"TESSAROAUDIO_DISABLE_TOKEN_PREALLOC", ""}}},
      {"B3+B1 float16 padded unbacked", projectedFused, {}, false, 4, ml::DataType::float16, ml::DataType::float32,
       true, false},
      {"speculation switched off", kSpeculativeStems, {{"TESSAROAUDIO_ENABLE_SMART_SPECULATIVE", "No"}}},
      {"speculative K=1", kSpeculativeStems, {}, true, 1},
      {"speculative K=4 float16 logits", kSpeculativeStems, {}, true, 4, ml::DataType::float32,
       ml::DataType::float16},
      {"speculative K=8 float16 padded unbacked", kSpeculativeStems, {}, true, 8, ml::DataType::float16,
       ml::DataType::float16, true, false},
      {"speculative K=8 draining B3+B1 without look-ahead",
       {"encoder", "decoder", "decoder_joint_noencproj", "joint_noencproj_batched"},
       {{"TESSAROAUDIO_DISABLE_TRIPLE_STAGE", "0"}},
       true,
       8},
      {"speculative K=4 draining B2 with new token arrays",
       {"encoder", "decoder", "decoder_joint_argmax", "joint_noencproj_batched"},
       {{"TESSAROAUDIO_DISABLE_TOKEN_PREALLOC", "1"}},
       true,
       4,
       ml::DataType::float16,
       ml::DataType::float32,
       true},
  };
  std::optional<StreamOutcome> reference;
  for (const auto& path : cases) {
    SCOPED_TRACE(path.name);
    DecodingScript script;
    script.label = storyLabel;
    script.window = path.window;
    script.projectionType = path.projectionType;
    script.logitsType = path.logitsType;
    script.padded = path.padded;
    script.backed = path.backed;
    auto& asr = loadDecoding(script, path.stems, path.variables);
    const StreamOutcome outcome = run(toneChunks(3.5));
    EXPECT_EQ(asr.specWindowsTotal() > 0, path.speculative);
    EXPECT_EQ(asr.lastDecodeStats().processedChunks, 4);
    if (!reference) {
      reference = outcome;
      continue;
    }
    EXPECT_EQ(outcome, *reference);
  }
  ASSERT_TRUE(reference);
  std::string words = "w3 w5 w7";
  for (int i = 0; i < 10; ++i) words += " w13";
  EXPECT_EQ(reference->text, words + " w2 w4 w9");
  EXPECT_EQ(reference->language, "en");
  EXPECT_EQ(reference->lastToken, 9);
  EXPECT_EQ(reference->cacheLen, 5);
  EXPECT_EQ(reference->frameBase, 56);
  ASSERT_EQ(reference->timings.size(), 16u);
  EXPECT_EQ(reference->timings[0], (TokenTiming{"\u2581w3", 3, 3 * 0.08, 4 * 0.08, 1.0f}));
  EXPECT_DOUBLE_EQ(reference->timings[3].startTime, 14 * 0.08);
  EXPECT_DOUBLE_EQ(reference->timings[12].startTime, 14 * 0.08);
  EXPECT_DOUBLE_EQ(reference->timings[13].startTime, 27 * 0.08);
  EXPECT_DOUBLE_EQ(reference->timings[15].startTime, 42 * 0.08);
  // h[0] sums every token fed by an emitting step: blank, the tag, then each word in turn.
  EXPECT_EQ(reference->c[0], 18);
}

TEST_F(MultilingualFrameDecodingTest, BlankFramesLeaveTheDecoderStateAndTagsGetNoTiming) {
  DecodingScript script;
  script.label = [](std::int64_t, std::int64_t frame) { return frame == 2 ? kFrenchTag : std::int64_t{0}; };
  auto& asr = loadDecoding(script);
  asr.process(toneChunks(1));
  EXPECT_EQ(asr.accumulatedTokenIds(), (std::vector<std::int64_t>{kFrenchTag}));
  EXPECT_TRUE(asr.getTokenTimings().empty());
  EXPECT_EQ(asr.detectedLanguage(), "fr");
  const auto stream = asr.streamState();
  EXPECT_EQ(stream->lastToken, kFrenchTag);
  EXPECT_EQ(stream->cState.value(0), 1);
}

TEST_F(MultilingualFrameDecodingTest, AFrameStopsAfterTenTokens) {
  DecodingScript script;
  script.label = [](std::int64_t, std::int64_t frame) { return frame == 0 ? kEndless : std::int64_t{0}; };
  auto& asr = loadDecoding(script, {"encoder", "decoder_joint"});
  const auto before = set.predictions("decoder_joint");
  asr.process(toneChunks(1));
  EXPECT_EQ(asr.accumulatedTokenIds(), std::vector<std::int64_t>(10, kEndlessToken));
  // Ten steps at frame 0 and one blank step at each of the other 13 frames.
  EXPECT_EQ(set.predictions("decoder_joint") - before, 23);
}

}  // namespace
}  // namespace tessaro::test
