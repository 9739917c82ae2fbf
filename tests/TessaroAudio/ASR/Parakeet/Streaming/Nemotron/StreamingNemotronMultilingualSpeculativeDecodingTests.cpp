// Speculative blank decoding counts its windows: an all-blank chunk takes
// ⌈N/K⌉ windows of two model calls each, a hit resumes one frame after it,
// and a hit with its drain yields at most ten tokens at one frame.

#include "tests/TessaroAudio/ASR/Parakeet/Streaming/Nemotron/MultilingualDecodingFixture.h"

#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

class MultilingualSpeculativeTest : public MultilingualDecodingTest {
protected:
  struct Counts {
    std::int64_t total, allBlank, hits, decoderCalls, jointCalls, perFrameCalls;
    bool operator==(const Counts&) const = default;
  };

  // One chunk (14 frames) labelled by `label` with windows of `window`.
  Counts decodeOneChunk(std::int64_t window, std::function<std::int64_t(std::int64_t, std::int64_t)> label,
                        std::vector<std::int64_t>& tokens) {
    DecodingScript script;
    script.window = window;
    script.label = std::move(label);
    auto& asr = loadDecoding(script, kSpeculativeStems);
    const auto decoders = set.predictions("decoder");
    const auto batched = set.predictions("joint_noencproj_batched");
    const auto joints = set.predictions("joint");
    asr.process(toneChunks(1));
    tokens = asr.accumulatedTokenIds();
    return {asr.specWindowsTotal(),
            asr.specWindowsAllBlank(),
            asr.specWindowsHitNonBlank(),
            set.predictions("decoder") - decoders,
            set.predictions("joint_noencproj_batched") - batched,
            set.predictions("joint") - joints};
  }
};

TEST_F(MultilingualSpeculativeTest, AnAllBlankChunkTakesOneWindowPerKFrames) {
  for (const std::int64_t window : {1, 4, 8, 14, 20}) {
    SCOPED_TRACE(window);
    std::vector<std::int64_t> tokens;
    const std::int64_t windows = (14 + window - 1) / window;
    const Counts counts = decodeOneChunk(window, [](std::int64_t, std::int64_t) { return std::int64_t{0}; }, tokens);
    EXPECT_EQ(counts, (Counts{windows, windows, 0, windows, windows, 0}));
    EXPECT_TRUE(tokens.empty());
    EXPECT_EQ(recognizer->streamState()->lastToken, kMultilingualBlank);
  }
}

TEST_F(MultilingualSpeculativeTest, AHitResumesAtTheNextFrame) {
  std::vector<std::int64_t> tokens;
  // K = 4: frames 0–3 blank; the window at 4 hits at 5, whose drain takes one
  // bare step (blank); windows at 6 and 10 are blank.
  const Counts counts =
      decodeOneChunk(4, [](std::int64_t, std::int64_t frame) { return frame == 5 ? std::int64_t{6} : 0; }, tokens);
  EXPECT_EQ(counts, (Counts{4, 3, 1, 4 + 1, 4, 1}));
  EXPECT_EQ(tokens, (std::vector<std::int64_t>{6}));
  ASSERT_EQ(recognizer->getTokenTimings().size(), 1u);
  EXPECT_DOUBLE_EQ(recognizer->getTokenTimings()[0].startTime, 5 * 0.08);
}

TEST_F(MultilingualSpeculativeTest, AHitAndNineDrainedTokensFinishAFrame) {
  std::vector<std::int64_t> tokens;
  // K = 8: the window at 0 is blank; the window at 8 hits at 13, the last
  // frame: nine drain steps, all tokens, and no further window.
  const Counts counts = decodeOneChunk(
      8, [](std::int64_t, std::int64_t frame) { return frame == 13 ? kEndless : std::int64_t{0}; }, tokens);
  EXPECT_EQ(counts, (Counts{2, 1, 1, 2 + 9, 2, 9}));
  EXPECT_EQ(tokens, std::vector<std::int64_t>(10, kEndlessToken));
  for (const auto& timing : recognizer->getTokenTimings()) EXPECT_DOUBLE_EQ(timing.startTime, 13 * 0.08);
}

TEST_F(MultilingualSpeculativeTest, RunsOnlyWhereItsDrainCan) {
  // A fused step model drains without the bare joint.
  DecodingScript script;
  script.label = [](std::int64_t, std::int64_t frame) { return frame == 2 ? std::int64_t{4} : 0; };
  auto& asr = loadDecoding(script, {"encoder", "decoder", "joint_noencproj_batched", "decoder_joint_argmax"});
  asr.process(toneChunks(1));
  EXPECT_EQ(asr.accumulatedTokenIds(), (std::vector<std::int64_t>{4}));
  EXPECT_GT(asr.specWindowsTotal(), 0);

  // Without a projection there is nothing to score in windows.
  DecodingScript withoutProjection = script;
  withoutProjection.projectionWidth = 0;
  auto& frameOnly = loadDecoding(withoutProjection, kSpeculativeStems);
  frameOnly.process(toneChunks(1));
  EXPECT_EQ(frameOnly.accumulatedTokenIds(), (std::vector<std::int64_t>{4}));
  EXPECT_EQ(frameOnly.specWindowsTotal(), 0);
}

}  // namespace
}  // namespace tessaro::test
