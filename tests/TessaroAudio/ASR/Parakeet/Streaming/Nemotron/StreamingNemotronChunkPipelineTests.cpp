// The English Nemotron chunk pipeline on scripted models: encoder outputs
// without frames, chunks of blanks, the ten-token limit of a frame, a model
// set without a renewed cache length, every failure with its exact text, and
// failed chunks that, processed again, give the stream an unfailed run gives.

#include "tests/TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronRecognizerFixture.h"

#include "tests/support/ErrorText.h"

using namespace tessaro;
using namespace tessaro::test;
using tolvane::test::errorText;

namespace {

// An encoder that answers zero frames still counts the chunk. It adds nothing to the frame base,
// never reaches the decoder and fires no callback.
TEST_F(NemotronRecognizerTest, AnEncoderOutputWithoutFramesDecodesNothingButCountsTheChunk) {
  NemotronScriptOptions options;
  options.encoderFrames = 0;
  auto& nemotron = load(options);
  bool called = false;
  nemotron.setPartialCallback([&](const std::string&) { called = true; });
  nemotron.process(pcmBuffer(nemotronStreamAudio(helloNemotronFrames(14))));
  EXPECT_EQ(nemotron.processedChunks(), 1);
  EXPECT_EQ(nemotron.absoluteFrameBase(), 0);
  EXPECT_FALSE(called);
  EXPECT_EQ(set.decoder->predictionCount(), 0);
  EXPECT_EQ(nemotron.finish(), "");
}

TEST_F(NemotronRecognizerTest, AChunkOfBlanksAdvancesTheTimeLineWithoutACallback) {
  auto& nemotron = load();
  int calls = 0;
  nemotron.setPartialCallback([&](const std::string&) { ++calls; });
  // 28 blank frames are two chunks of 14, so the frame base reaches 28.
  nemotron.process(pcmBuffer(nemotronStreamAudio(std::vector<FrameSymbols>(28))));
  EXPECT_EQ(nemotron.absoluteFrameBase(), 28);
  EXPECT_EQ(calls, 0);
  // One blank step per frame: prediction network and joint once each.
  EXPECT_EQ(set.decoder->predictionCount(), 28);
  EXPECT_EQ(set.joint->predictionCount(), 28);
  // The first step of the stream predicts from the blank.
  EXPECT_EQ(nemotron.finish(), "");
}

TEST_F(NemotronRecognizerTest, AFrameEndsAfterItsTenthToken) {
  // Both decoding paths must keep the same per-frame limit.
  for (bool fused : {false, true}) {
    SCOPED_TRACE(fused ? "fused" : "separate");
    NemotronScriptOptions options;
    // Token 8 is never followed by a blank, so only the ten-token limit ends each frame.
    options.neverBlankToken = 8;
    NemotronFolderContents contents;
    contents.fused = fused;
    auto& nemotron = load(options, contents);
    nemotron.process(pcmBuffer(nemotronStreamAudio(std::vector<FrameSymbols>(14))));
    const auto timings = nemotron.finishWithTokenTimings().timings;
    // 14 frames × 10 tokens = 140.
    ASSERT_EQ(timings.size(), 140u);
    for (std::size_t i = 0; i < timings.size(); ++i) {
      EXPECT_EQ(timings[i].tokenId, 8);
      // Token i falls in frame i / 10, so token 25 is in frame 2, at 2 × 0.08 = 0.16 s.
      EXPECT_DOUBLE_EQ(timings[i].startTime, static_cast<double>(i / 10) * 0.08);
    }
    // No closing blank step after a tenth token; the next frame is fed the tenth token.
    EXPECT_EQ((fused ? set.fused : set.joint)->predictionCount(), 140);
  }
}

TEST_F(NemotronRecognizerTest, WithoutARenewedCacheLengthThePreviousOneIsFedAgain) {
  const auto audio = nemotronStreamAudio(helloNemotronFrames(42));
  NemotronScriptOptions options;
  // The encoder leaves out cache_len_out on every call, yet the three-chunk stream must decode to
  // the usual timings.
  options.omitEncoderOutput = "cache_len_out";
  options.expectedAudio = audio;
  auto& nemotron = load(options);
  nemotron.process(pcmBuffer(audio));
  EXPECT_EQ(nemotron.finishWithTokenTimings().timings, helloTimings());
}

TEST_F(NemotronRecognizerTest, ATokenWithoutAPieceIsTimedWithTheEmptyText) {
  std::vector<FrameSymbols> frames(14);
  // Two tokens fall in frame 2 and one in frame 4.
  frames[2] = {8, 61};
  frames[4] = {9, 0};
  auto& nemotron = load();
  nemotron.process(pcmBuffer(nemotronStreamAudio(frames)));
  const auto finished = nemotron.finishWithTokenTimings();
  EXPECT_EQ(finished.text, "I'm");
  // The timings keep every token, including the one that adds no text.
  EXPECT_EQ(finished.timings, expectedTimings({8, 61, 9}, {2, 2, 4}));
}

TEST_F(NemotronRecognizerTest, FailuresReportTheirTextAndChangeNothing) {
  struct Row {
    const char* name;
    NemotronScriptOptions options;
    bool fused;
    std::string message;
  };
  // Each option set removes one output, bends one shape or removes the decoder's steps.
  NemotronScriptOptions noEncoded, noDecoderOut, noHOut, noLogits, fusedNoCOut, fusedNoLogits;
  noEncoded.omitEncoderOutput = "encoded";
  // Without this setting the load-time probe fails, as the probe test above shows. Leaving
  // `encoded` out only from the second encoder call lets the load pass and fails the first chunk.
  noEncoded.encoderOmitsFrom = 2;
  noDecoderOut.omitDecoderOutput = "decoder_out";
  noHOut.omitDecoderOutput = "h_out";
  noLogits.omitJointOutput = "logits";
  fusedNoCOut.omitFusedOutput = "c_out";
  fusedNoLogits.omitFusedOutput = "logits";
  NemotronScriptOptions flatDecoder, flatEncoder;
  // Zero decoder steps give a decoder_out of shape [1, 8, 0].
  flatDecoder.decoderSteps = 0;
  // The encoded output lacks its leading batch axis, and the shape check reports it.
  flatEncoder.flatEncoded = true;
  const Row rows[] = {
      {"no encoded", noEncoded, false, "ASR processing failed: Encoder failed to produce output"},
      {"no decoder_out", noDecoderOut, false, "ASR processing failed: Decoder failed"},
      {"no h_out", noHOut, false, "ASR processing failed: Decoder failed"},
      {"no logits", noLogits, false, "ASR processing failed: Joint failed"},
      {"fused without c_out", fusedNoCOut, true, "ASR processing failed: Fused decoder_joint failed"},
      {"fused without logits", fusedNoLogits, true, "ASR processing failed: Fused decoder_joint failed"},
      {"encoded without its batch", flatEncoder, false,
       "ASR processing failed: Encoder output has shape [16, 14], expected [1, D, frames]"},
      {"decoder_out without steps", flatDecoder, false,
       "ASR processing failed: Decoder output has shape [1, 8, 0], expected [1, H, steps]"},
  };
  const auto audio = nemotronStreamAudio(helloNemotronFrames(14));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    NemotronFolderContents contents;
    contents.fused = row.fused;
    auto& nemotron = load(row.options, contents);
    bool called = false;
    nemotron.setPartialCallback([&](const std::string&) { called = true; });
    // process() throws the listed text from the failing call.
    EXPECT_EQ(errorText([&] { nemotron.process(pcmBuffer(audio)); }), row.message);
    // The whole input stays buffered so a later call can run it again. No counter or timing has
    // moved and no callback has fired.
    EXPECT_EQ(nemotron.bufferedSampleCount(), audio.size());
    EXPECT_EQ(nemotron.processedChunks(), 0);
    EXPECT_EQ(nemotron.absoluteFrameBase(), 0);
    EXPECT_TRUE(nemotron.getTokenTimings().empty());
    EXPECT_FALSE(called);
  }
}

TEST_F(NemotronRecognizerTest, AFailedChunkProcessedAgainGivesTheUnfailedStream) {
  // Tokens in both chunks so that a repeated token, a lost state or a cache
  // renewed twice shows in the transcript.
  auto frames = helloNemotronFrames(42);
  // Frame 13 ends chunk one, and frames 15 and 33 fall in chunks two and three.
  frames[13] = {8, 9};
  frames[15] = {10, 0};
  frames[33] = {11, 0};
  const auto audio = nemotronStreamAudio(frames);
  const auto expected =
      expectedTimings({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {1, 3, 3, 5, 6, 6, 8, 13, 13, 15, 33});
  struct Row {
    const char* name;
    bool fused;
    // A pointer to the failure option this row sets, together with the call number on which that
    // model fails.
    std::optional<std::int64_t> NemotronScriptOptions::*failure;
    std::int64_t failingCall;
  };
  // For the encoder, call numbering starts with the load probe. Call 3 is the second chunk and
  // call 4 is the third, which finish() runs.
  const Row rows[] = {
      {"encoder, second chunk", false, &NemotronScriptOptions::encoderFailsOn, 3},
      {"decoder, mid chunk", false, &NemotronScriptOptions::decoderFailsOn, 20},
      {"joint, after a token", false, &NemotronScriptOptions::jointFailsOn, 14},
      {"fused, second chunk", true, &NemotronScriptOptions::fusedFailsOn, 30},
      {"finish's padded chunk", false, &NemotronScriptOptions::encoderFailsOn, 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    NemotronScriptOptions options;
    options.expectedAudio = audio;
    // Sets the chosen failure option through the member pointer.
    options.*row.failure = row.failingCall;
    NemotronFolderContents contents;
    contents.fused = row.fused;
    auto& nemotron = load(options, contents);
    std::vector<std::string> partials;
    nemotron.setPartialCallback([&](const std::string& text) { partials.push_back(text); });
    // This is two whole chunks.
    const std::size_t whole = 2 * 17920;
    try {
      nemotron.process(pcmBuffer(std::span<const float>(audio).first(whole)));
    } catch (const std::exception& error) {
      EXPECT_EQ(std::string(error.what()), "scripted prediction failure");
      // Running the buffered audio again must not repeat tokens, lose decoder state or renew a
      // cache twice.
      nemotron.processBufferedAudio();
    }
    EXPECT_EQ(nemotron.bufferedSampleCount(), 0u);
    // The last 14 frames are left for finish() to run.
    nemotron.appendAudio(pcmBuffer(std::span<const float>(audio).subspan(whole)));
    StreamingNemotronAsrManager::FinishResult finished;
    try {
      finished = nemotron.finishWithTokenTimings();
    } catch (const std::exception& error) {
      EXPECT_EQ(std::string(error.what()), "scripted prediction failure");
      EXPECT_EQ(nemotron.bufferedSampleCount(), audio.size() - whole);  // the rest stays, unpadded
      // A second finish runs the kept audio again.
      finished = nemotron.finishWithTokenTimings();
    }
    EXPECT_EQ(finished.text, "hello world. how are you? I'm fine good");
    EXPECT_EQ(finished.timings, expected);
    // There is one partial per chunk that added text, and none from failed attempts.
    EXPECT_EQ(partials, (std::vector<std::string>{"hello world. how are you? I'm", "hello world. how are you? I'm fine",
                                                  "hello world. how are you? I'm fine good"}));
    // Failed attempts are not counted as chunks.
    EXPECT_EQ(nemotron.processedChunks(), 3);
  }
}

}  // namespace
