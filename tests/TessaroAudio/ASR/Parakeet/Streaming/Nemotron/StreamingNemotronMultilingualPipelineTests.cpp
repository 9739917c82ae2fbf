// The multilingual chunk pipeline: the energy gate, the look-ahead encoder,
// the partial transcript, and chunks that commit whole or not at all.

#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "platform/ml/MLError.h"
#include "tests/TessaroAudio/ASR/Parakeet/Streaming/Nemotron/MultilingualDecodingFixture.h"

#include <gtest/gtest.h>

#include <thread>

namespace tessaro::test {
namespace {

namespace ml = platform::ml;

std::int64_t wordsEverywhere(std::int64_t chunk, std::int64_t frame) {
  // Frames 0, 3, 6, 9 and 12 carry words. Chunk 4, frame 12 gives 1 + 16 % 12 = 5.
  return frame % 3 == 0 ? 1 + (chunk + frame) % 12 : 0;
}

std::vector<float> silence(std::size_t count) { return std::vector<float>(count, 0.0f); }

class MultilingualPipelineTest : public MultilingualDecodingTest {
protected:
  StreamingNemotronMultilingualAsrManager& loadGated(const std::string& hangover) {
    DecodingScript script;
    script.label = wordsEverywhere;
    // The threshold and the hangover turn on the energy gate.
    return loadDecoding(script, kBareStems,
                        {{"TESSAROAUDIO_VAD_RMS_THRESHOLD", "0.01"}, {"TESSAROAUDIO_VAD_HANGOVER_CHUNKS", hangover}});
  }
};

// With a hangover of 2, a chunk is skipped once the run of low chunks reaches 2. The first silent
// chunk (run 1) is decoded; the next two (runs 2 and 3) are skipped.
TEST_F(MultilingualPipelineTest, SilentChunksAreSkippedAfterTheHangover) {
  auto& asr = loadGated("2");
  std::vector<float> audio = toneChunks(1);
  for (int i = 0; i < 3; ++i) {
    const auto quiet = silence(17920);
    audio.insert(audio.end(), quiet.begin(), quiet.end());
  }
  const auto speech = toneChunks(1);
  audio.insert(audio.end(), speech.begin(), speech.end());
  const auto encoderCalls = set.predictions("encoder");
  asr.process(audio);
  // Speech, one low chunk still decoded, two skipped, speech again.
  EXPECT_EQ(asr.chunkCount(), 5);
  EXPECT_EQ(asr.vadSkipCount(), 2);
  EXPECT_EQ(asr.processedChunks(), 3);
  // Skipped chunks still move the frame base, by 14 frames each: 5 × 14 = 70.
  EXPECT_EQ(asr.absoluteFrameBase(), 5 * 14);
  // The speech chunk at the end resets the run of low chunks.
  EXPECT_EQ(asr.vadConsecutiveLowChunks(), 0);
  EXPECT_EQ(set.predictions("encoder") - encoderCalls, 3);
  // The skipped chunks kept the encoder cache where it was: three chunks encoded.
  EXPECT_EQ(asr.streamState()->cacheLen.value(0), 4);
  // The last chunk's words are timed on the audio's clock.
  EXPECT_DOUBLE_EQ(asr.getTokenTimings().back().startTime, (4 * 14 + 12) * 0.08);
}

TEST_F(MultilingualPipelineTest, EmptyAndShortChunksCountAsLow) {
  auto& asr = loadGated("1");
  // With a hangover of 1, the very first low chunk is skipped. An empty chunk counts as low and
  // moves the frame base by nothing.
  asr.processChunk({}, std::nullopt);
  EXPECT_EQ(asr.vadSkipCount(), 1);
  EXPECT_EQ(asr.absoluteFrameBase(), 0);
  // A half chunk of 8960 samples is low too, and it moves the frame base by half a chunk's 14
  // frames: 7.
  asr.processChunk(silence(8960), std::nullopt);
  EXPECT_EQ(asr.vadSkipCount(), 2);
  EXPECT_EQ(asr.absoluteFrameBase(), 7);
  EXPECT_EQ(asr.vadConsecutiveLowChunks(), 2);
  EXPECT_EQ(asr.processedChunks(), 0);
}

TEST_F(MultilingualPipelineTest, WithoutAThresholdNothingIsLow) {
  DecodingScript script;
  auto& asr = loadDecoding(script);
  // With no threshold variable the gate is off, so the three silent chunks are all decoded.
  asr.process(silence(3 * 17920));
  EXPECT_EQ(asr.vadSkipCount(), 0);
  EXPECT_EQ(asr.vadConsecutiveLowChunks(), 0);
  EXPECT_EQ(asr.processedChunks(), 3);
}

TEST_F(MultilingualPipelineTest, ALowNextChunkIsNotPrefetched) {
  auto& asr = loadGated("2");
  // The next chunk is below the threshold, so it is not encoded ahead.
  asr.processChunk(toneChunks(1), silence(17920));
  EXPECT_FALSE(asr.streamState()->prefetchedEncoded);
  asr.processChunk(toneChunks(1), toneChunks(1));
  EXPECT_TRUE(asr.streamState()->prefetchedEncoded);
}

TEST_F(MultilingualPipelineTest, TheLookAheadRunsOnAnotherThreadAndMatchesItsOwnEncoding) {
  DecodingScript script;
  script.label = wordsEverywhere;
  auto& asr = loadDecoding(script);
  set.scripts.at("encoder")->clearRecords();
  asr.process(toneChunks(2));
  const auto calls = set.scripts.at("encoder")->calls();
  ASSERT_EQ(calls.size(), 2u);
  // The first chunk is encoded on the caller's thread and its look-ahead on another thread.
  EXPECT_EQ(calls[0].thread, std::this_thread::get_id());
  EXPECT_NE(calls[1].thread, std::this_thread::get_id());
  // The second chunk used the prefetched encoding, so none is left over.
  EXPECT_FALSE(asr.streamState()->prefetchedEncoded);
  const StreamOutcome withLookAhead = snapshot();

  // The reload sets TESSAROAUDIO_DISABLE_TRIPLE_STAGE, and the result must match the stream above.
  loadDecoding(script, kBareStems, {{"TESSAROAUDIO_DISABLE_TRIPLE_STAGE", ""}});
  recognizer->process(toneChunks(2));
  EXPECT_EQ(snapshot(), withLookAhead);
}

TEST_F(MultilingualPipelineTest, ThePartialCallbackGetsTheWholeTextAfterChunksWithTokens) {
  DecodingScript script;
  script.label = [](std::int64_t chunk, std::int64_t frame) {
    // Chunk 1 has no word, so no callback follows it. Chunks 0 and 2 give w3 and w5.
    return chunk != 1 && frame == 4 ? 3 + chunk : std::int64_t{0};
  };
  auto& asr = loadDecoding(script);
  std::vector<std::string> partials;
  asr.setPartialCallback([&](const std::string& text) { partials.push_back(text); });
  asr.process(toneChunks(3));
  // Each call carries the whole text so far, not just the newest word.
  EXPECT_EQ(partials, (std::vector<std::string>{"w3", "w3 w5"}));
  EXPECT_EQ(asr.getPartialTranscript(), "w3 w5");
}

// A case of one output left out of one model's results: the models loaded, the model whose output
// is omitted, that output, and the message expected.
struct MissingOutput {
  std::set<std::string> stems;
  std::string stem;
  std::string output;
  std::string message;
};

TEST_F(MultilingualPipelineTest, AMissingOutputFailsTheChunkWithItsMessage) {
  // Each of these sets pairs the batched joint with a different decoder, so that the drain
  // messages for B3+B1, B2 and B1 are reached.
  const std::set<std::string> projectedDrain{"encoder", "decoder", "decoder_joint_noencproj", "joint_noencproj_batched"};
  const std::set<std::string> argmaxDrain{"encoder", "decoder", "decoder_joint_argmax", "joint_noencproj_batched"};
  const std::set<std::string> fusedDrain{"encoder", "decoder", "decoder_joint", "joint_noencproj_batched"};
  const std::vector<MissingOutput> cases{
      {kBareStems, "encoder", "encoded", "Encoder failed to produce output"},
      {{"encoder", "decoder_joint_noencproj"}, "decoder_joint_noencproj", "logits",
       "B3+B1 fused decoder_joint_noencproj failed"},
      {{"encoder", "decoder_joint_noencproj"}, "decoder_joint_noencproj", "h_out",
       "B3+B1 fused decoder_joint_noencproj failed"},
      {{"encoder", "decoder_joint_argmax"}, "decoder_joint_argmax", "token_id",
       "Triple-fused decoder_joint_argmax failed"},
      {{"encoder", "decoder_joint"}, "decoder_joint", "c_out", "Fused decoder_joint failed"},
      {kBareStems, "decoder", "decoder_out", "Decoder failed"},
      {kBareStems, "decoder", "h_out", "Decoder failed"},
      {kBareStems, "joint", "logits", "Joint failed"},
      {kSpeculativeStems, "decoder", "c_out", "Speculative decoder failed"},
      {kSpeculativeStems, "joint_noencproj_batched", "logits", "Speculative joint_noencproj_batched failed"},
      {kSpeculativeStems, "joint", "logits", "Drain joint failed"},
      {projectedDrain, "decoder_joint_noencproj", "logits", "Drain B3+B1 failed"},
      {argmaxDrain, "decoder_joint_argmax", "h_out", "Drain B2 failed"},
      {fusedDrain, "decoder_joint", "logits", "Drain B1 failed"},
  };
  for (const auto& missing : cases) {
    SCOPED_TRACE(missing.stem + " without " + missing.output);
    DecodingScript script;
    // A single word at frame 6 puts each decode path into emitting a token.
    script.label = [](std::int64_t, std::int64_t frame) { return frame == 6 ? std::int64_t{2} : 0; };
    // The named model returns its results without the named output.
    script.omit = {{missing.stem, missing.output}};
    auto& asr = loadDecoding(script, missing.stems);
    const StreamOutcome before = snapshot();
    try {
      asr.process(toneChunks(1));
      ADD_FAILURE() << "no error";
    } catch (const ASRError& error) {
      EXPECT_EQ(error.kind(), ASRError::Kind::processingFailed);
      EXPECT_EQ(std::string(error.what()), "ASR processing failed: " + missing.message);
    }
    // A failed chunk commits nothing: the outcome, chunk count and offset are as before, and its
    // 17920 samples stay buffered.
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(asr.processedChunks(), 0);
    EXPECT_EQ(asr.audioBufferOffset(), 0u);
    EXPECT_EQ(asr.bufferedSampleCount(), 17920u);
  }
}

TEST_F(MultilingualPipelineTest, AMisshapenProjectionFailsTheChunk) {
  DecodingScript script;
  // A projection 320 wide where 640 is expected.
  script.projectionWidth = 320;
  auto& asr = loadDecoding(script, {"encoder", "decoder_joint_noencproj"});
  try {
    asr.process(toneChunks(1));
    ADD_FAILURE() << "no error";
  } catch (const ASRError& error) {
    EXPECT_EQ(std::string(error.what()),
              "ASR processing failed: Encoder produced `encoder_proj` of shape [1, 14, 320]; expected [1, 14, 640]");
  }
  EXPECT_EQ(asr.processedChunks(), 0);
}

// One run that fails: the models loaded, which model fails at which prediction, whether the
// encoder is stateful, and environment overrides.
struct FailingRun {
  const char* name;
  std::set<std::string> stems;
  std::string failingStem;
  std::int64_t failingPrediction;
  bool statefulEncoder = false;
  std::map<std::string, std::string> variables;
};

TEST_F(MultilingualPipelineTest, AFailedChunkRetriedGivesTheUnfailedStream) {
  // Each prediction index counts the warm-up's prediction first, so 1 + 2 for the encoder is its
  // encoding of the second chunk.
  const std::vector<FailingRun> runs{
      // The load's warm-up makes each model's first prediction.
      {"fused step in chunk 2", {"encoder", "decoder_joint"}, "decoder_joint", 1 + 14 + 20, false, {}},
      {"encoder of chunk 2 without look-ahead",
       kBareStems,
       "encoder",
       1 + 2,
       false,
       {{"TESSAROAUDIO_DISABLE_TRIPLE_STAGE", "1"}}},
      // Six windows and five one-step drains a chunk.
      {"batched joint in chunk 2", kSpeculativeStems, "joint_noencproj_batched", 1 + 6 + 3, false, {}},
      {"drain in chunk 2", kSpeculativeStems, "joint", 1 + 5 + 2, false, {}},
      {"stateful encoder, fused step in chunk 2", {"encoder", "decoder_joint"}, "decoder_joint", 1 + 14 + 20, true, {}},
      {"stateful encoder, its own prediction", {"encoder", "decoder_joint"}, "encoder", 1 + 2, true, {}},
  };
  for (const auto& failing : runs) {
    SCOPED_TRACE(failing.name);
    DecodingScript script;
    script.label = wordsEverywhere;
    script.statefulEncoder = failing.statefulEncoder;
    loadDecoding(script, failing.stems, failing.variables);
    // The reference: the same models and script with no failure, over 3.5 chunks.
    const StreamOutcome unfailed = run(toneChunks(3.5));

    script.failOn = {{failing.failingStem, failing.failingPrediction}};
    auto& asr = loadDecoding(script, failing.stems, failing.variables);
    const auto samples = toneChunks(3.5);
    // The model's own error comes out of process unwrapped.
    EXPECT_THROW(asr.process(samples), ml::MLError);
    // At least the failed chunk is still buffered.
    EXPECT_GE(asr.bufferedSampleCount() - asr.audioBufferOffset(), 17920u);
    // An empty call decodes the whole chunks that are still buffered.
    asr.process({});
    const auto finished = asr.finishWithTokenTimings();
    StreamOutcome retried = snapshot();
    retried.text = finished.text;
    retried.timings = finished.timings;
    retried.tokens.clear();
    EXPECT_EQ(retried, unfailed);
    // Three whole chunks and the padded half chunk make four.
    EXPECT_EQ(asr.lastDecodeStats().processedChunks, 4);
  }
}

TEST_F(MultilingualPipelineTest, AFailingLookAheadLeavesItsChunkCommitted) {
  DecodingScript script;
  script.label = wordsEverywhere;
  loadDecoding(script);
  const StreamOutcome unfailed = run(toneChunks(3));

  // Warm-up, chunk 1's own encoding, then the look-ahead of chunk 2.
  script.failOn = {{"encoder", 3}};
  auto& asr = loadDecoding(script);
  asr.process(toneChunks(3));
  // The failure is logged once, and chunk 2 is then encoded on its own.
  EXPECT_EQ(loggedStartingWith("Look-ahead encoding failed; the next chunk encodes itself"), 1u);
  // All three chunks are still decoded despite the failed look-ahead.
  EXPECT_EQ(asr.processedChunks(), 3);
  const auto finished = asr.finishWithTokenTimings();
  StreamOutcome outcome = snapshot();
  outcome.text = finished.text;
  outcome.timings = finished.timings;
  outcome.tokens.clear();
  // The stream matches the run without a failure.
  EXPECT_EQ(outcome, unfailed);
}

}  // namespace
}  // namespace tessaro::test
