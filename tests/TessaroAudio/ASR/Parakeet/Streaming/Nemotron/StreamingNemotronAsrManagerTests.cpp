// The English Nemotron recognizer end to end on scripted model folders and
// token audio: transcript, timings and callbacks; loading (metadata, the
// fused model, the encoder probe, whole-set installation); buffering and
// finishing; reset and cleanup.

#include "tests/TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronRecognizerFixture.h"

#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "platform/ml/MLError.h"
#include "tests/support/ErrorText.h"

#include <thread>

using namespace tessaro;
using namespace tessaro::test;
using tolvane::test::errorText;

namespace {

// Exact message that any call needing loaded models throws when none are installed: before any
// load, after a failed first load, or after cleanup().
const std::string kNotInitialized = "AsrManager not initialized. Call initialize() first.";

// Feeds `audio` in pieces of `piece` samples through process(); each call returns the empty text.
void feed(StreamingNemotronAsrManager& recognizer, const std::vector<float>& audio, std::size_t piece = 3000) {
  // Steps through the audio by `piece`, and the last step takes only what is left, so 10000
  // samples in pieces of 3000 go in as 3000, 3000, 3000 and 1000.
  for (std::size_t at = 0; at < audio.size(); at += piece) {
    const std::size_t count = std::min(piece, audio.size() - at);
    // Text reaches the caller only through the partial callback and getPartialTranscript().
    EXPECT_EQ(recognizer.process(pcmBuffer(std::span<const float>(audio).subspan(at, count))), "");
  }
}

// The folder's metadata sets 1120 ms chunks of 112 mel frames, and here each chunk yields 14
// encoder frames.
TEST_F(NemotronRecognizerTest, TranscribesTheStreamWithTimingsAndCallbacks) {
  const auto audio = nemotronStreamAudio(helloNemotronFrames());
  NemotronScriptOptions options;
  options.expectedAudio = audio;
  auto& nemotron = load(options);
  std::vector<std::string> partials;
  nemotron.setPartialTranscriptCallback([&](const std::string& text) {
    // Callbacks may read the recognizer while its operation runs.
    EXPECT_EQ(recognizer->getPartialTranscript(), text);
    partials.push_back(text);
  });

  feed(nemotron, audio);
  EXPECT_EQ(nemotron.getPartialTranscript(), kHelloNemotronTranscript);
  EXPECT_EQ(nemotron.getTokenTimings(), helloTimings());
  EXPECT_EQ(partials, std::vector<std::string>{kHelloNemotronTranscript});  // one chunk emitted them all
  // Two chunks of 14 frames each bring the stream's frame base to 2 × 14 = 28.
  EXPECT_EQ(nemotron.processedChunks(), 2);
  EXPECT_EQ(nemotron.absoluteFrameBase(), 28);

  // Finishing returns the whole utterance and clears the transcript and timings. The chunk count
  // is kept, and the timing test below shows that only reset() sets it back to zero.
  const auto finished = nemotron.finishWithTokenTimings();
  EXPECT_EQ(finished.text, kHelloNemotronTranscript);
  EXPECT_EQ(finished.timings, helloTimings());
  EXPECT_EQ(nemotron.getPartialTranscript(), "");
  EXPECT_TRUE(nemotron.getTokenTimings().empty());
  EXPECT_EQ(nemotron.finish(), "");  // nothing buffered: no chunk runs
  EXPECT_EQ(nemotron.processedChunks(), 2);
  EXPECT_TRUE(nemotron.finishWithTokenTimings().timings.empty());
  EXPECT_TRUE(logged(platform::LogLevel::info, "Loaded config: 1120ms chunk, 112 mel frames"));
  EXPECT_TRUE(logged(platform::LogLevel::info, "Nemotron models loaded successfully (1120ms chunk)."));
  // This folder has no fused model, so the separate decoder and joint run.
  EXPECT_FALSE(nemotron.usesFusedModel());
}

TEST_F(NemotronRecognizerTest, EveryLayoutAndPathGivesTheSameStream) {
  // Tokens on the last frame of the first chunk and the first of the second,
  // so the decoder state and the mel cache must cross the chunk boundary.
  auto frames = helloNemotronFrames(42);
  // Frame 13 is the last frame of chunk one (frames 0 to 13) and frame 14 is the first of chunk
  // two. In the timings, {10, 0} puts only token 10 at frame 14.
  frames[13] = {8, 9};
  frames[14] = {10, 0};
  frames[30] = {61, 11};
  const auto audio = nemotronStreamAudio(frames);
  const auto timings =
      expectedTimings({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 61, 11}, {1, 3, 3, 5, 6, 6, 8, 13, 13, 14, 30, 30});
  // Each variant changes one thing: the models' output layout, the fused model, or the number of
  // decoder steps. Every variant must give the same text and timings.
  struct Variant {
    const char* name;
    bool fused, padded, half;
    std::int64_t decoderSteps;
  };
  for (const Variant& variant : {Variant{"separate", false, false, false, 1}, Variant{"fused", true, false, false, 1},
                                 Variant{"padded", false, true, false, 1}, Variant{"padded fused", true, true, false, 1},
                                 Variant{"float16", false, false, true, 1}, Variant{"float16 fused", true, false, true, 1},
                                 Variant{"decoder steps", false, true, false, 3}}) {
    SCOPED_TRACE(variant.name);
    NemotronScriptOptions options;
    options.expectedAudio = audio;
    options.paddedOutputs = variant.padded;
    options.float16Outputs = variant.half;
    options.decoderSteps = variant.decoderSteps;
    NemotronFolderContents contents;
    contents.fused = variant.fused;
    auto& nemotron = load(options, contents);
    EXPECT_EQ(nemotron.usesFusedModel(), variant.fused);
    // Pieces of 7001 samples do not line up with chunk boundaries, so each chunk is put together
    // from several appends.
    feed(nemotron, audio, 7001);
    const auto finished = nemotron.finishWithTokenTimings();
    EXPECT_EQ(finished.text, "hello world. how are you? I'm fine good");
    EXPECT_EQ(finished.timings, timings);
    // The separate decoder runs only on the unfused path, and the fused model only on the fused
    // path.
    EXPECT_EQ(set.decoder->predictionCount() > 0, !variant.fused);
    EXPECT_EQ(set.fused->predictionCount() > 0, variant.fused);
  }
}

TEST_F(NemotronRecognizerTest, BufferingBeforeLoadingAndFinishingEveryWholeChunk) {
  const auto audio = nemotronStreamAudio(helloNemotronFrames(35));  // two and a half chunks
  writeFolder();
  // Before a load, the name and config come from the default 2240 ms geometry, and the ms560
  // argument shows in neither.
  StreamingNemotronAsrManager nemotron(std::nullopt, NemotronChunkSize::ms560);
  EXPECT_EQ(nemotron.displayName(), "Nemotron 0.6B (2240ms)");
  EXPECT_EQ(nemotron.config(), NemotronStreamingConfig());
  // Before a load, calls that would run a chunk throw, and process() does not keep the audio it
  // was given.
  EXPECT_EQ(errorText([&] { nemotron.process(pcmBuffer(audio)); }), kNotInitialized);
  EXPECT_EQ(nemotron.bufferedSampleCount(), 0u);
  EXPECT_EQ(errorText([&] { nemotron.processBufferedAudio(); }), kNotInitialized);
  EXPECT_EQ(errorText([&] { nemotron.finish(); }), kNotInitialized);
  EXPECT_EQ(nemotron.getPartialTranscript(), "");

  // appendAudio only buffers, so it works before a load.
  nemotron.appendAudio(pcmBuffer(audio));
  EXPECT_EQ(nemotron.bufferedSampleCount(), audio.size());
  nemotron.loadModels(modelFolder);
  // After the load the name follows the folder's metadata, 1120 ms.
  EXPECT_EQ(nemotron.displayName(), "Nemotron 0.6B (1120ms)");
  EXPECT_EQ(nemotron.bufferedSampleCount(), audio.size());  // a load keeps what was buffered
  // finish() recognizes both whole chunks, then the padded half.
  const auto finished = nemotron.finishWithTokenTimings();
  EXPECT_EQ(finished.text, kHelloNemotronTranscript);
  // 35 frames make two whole chunks of 14 plus a padded chunk for the last 7. That is three chunks
  // and a frame base of 3 × 14 = 42, so the padded chunk moves the base by a full chunk.
  EXPECT_EQ(nemotron.processedChunks(), 3);
  EXPECT_EQ(nemotron.absoluteFrameBase(), 42);
  EXPECT_EQ(nemotron.bufferedSampleCount(), 0u);

  // A buffer shorter than a chunk waits for finish().
  nemotron.process(pcmBuffer(std::span<const float>(audio).first(17919)));
  EXPECT_EQ(nemotron.processedChunks(), 3);
  EXPECT_EQ(nemotron.bufferedSampleCount(), 17919u);
  nemotron.finish();
  // finish() pads the remainder, and it counts as a fourth chunk.
  EXPECT_EQ(nemotron.processedChunks(), 4);
}

TEST_F(NemotronRecognizerTest, TimesContinueAcrossChunksAndUtterancesUntilReset) {
  // The 42 frames make three chunks, with tokens in the first frame of chunk two (14) and the
  // second frame of chunk three (29).
  std::vector<FrameSymbols> frames(42);
  frames[14] = {8, 0};
  frames[29] = {9, 0};
  const auto audio = nemotronStreamAudio(frames);
  auto& nemotron = load();
  // Two chunks, frames 0 to 27, make up the first utterance.
  nemotron.process(pcmBuffer(std::span<const float>(audio).first(2 * 17920)));
  auto first = nemotron.finishWithTokenTimings();
  EXPECT_EQ(first.text, "I");
  EXPECT_EQ(first.timings, expectedTimings({8}, {14}));
  // Frame 14 at 0.08 s per frame gives 14 × 0.08 = 1.12 s.
  EXPECT_DOUBLE_EQ(first.timings[0].startTime, 1.12);
  // The next utterance continues the stream: its token is at frame 29 of the stream.
  nemotron.process(pcmBuffer(std::span<const float>(audio).subspan(2 * 17920)));
  // Timings are counted in stream frames, so the token in frame 1 of the third chunk is reported
  // at 28 + 1 = 29.
  EXPECT_EQ(nemotron.finishWithTokenTimings().timings, expectedTimings({9}, {29}));

  bool called = false;
  nemotron.setPartialCallback([&](const std::string&) { called = true; });
  nemotron.reset();
  // reset() sets both the stream position and the chunk count to zero and drops any unfinished
  // timings.
  EXPECT_EQ(nemotron.absoluteFrameBase(), 0);
  EXPECT_EQ(nemotron.processedChunks(), 0);
  EXPECT_TRUE(nemotron.finishWithTokenTimings().timings.empty());
  // After a reset the stream starts again from the blank and zero caches, and the callback stays.
  nemotron.process(pcmBuffer(std::span<const float>(audio).first(2 * 17920)));
  EXPECT_TRUE(called);
  // The token is at frame 14 again, because the frame base started over at zero.
  EXPECT_EQ(nemotron.finishWithTokenTimings().timings, expectedTimings({8}, {14}));

  // After cleanup() the recognizer is back in its not-initialized state, but the display name
  // keeps the geometry of the last load.
  nemotron.cleanup();
  EXPECT_TRUE(logged(platform::LogLevel::info, "StreamingNemotronAsrManager resources cleaned up"));
  EXPECT_EQ(errorText([&] { nemotron.process(pcmBuffer(audio)); }), kNotInitialized);
  EXPECT_EQ(nemotron.getPartialTranscript(), "");
  EXPECT_EQ(nemotron.displayName(), "Nemotron 0.6B (1120ms)");
}

TEST_F(NemotronRecognizerTest, AFolderWithoutMetadataRunsWithTheDefaultGeometry) {
  NemotronScriptOptions options;
  options.recordEncoderInputs = true;
  // Without metadata.json the scripted models must answer in the default geometry, which is 224
  // mel frames per chunk giving 28 encoder frames.
  options.chunkMelFrames = 224;
  options.encoderFrames = 28;
  const auto audio = nemotronStreamAudio(helloNemotronFrames(28));
  options.expectedAudio = audio;
  NemotronFolderContents contents;
  contents.metadata.reset();
  auto& nemotron = load(options, contents);
  EXPECT_EQ(nemotron.config(), NemotronStreamingConfig());
  EXPECT_EQ(nemotron.displayName(), "Nemotron 0.6B (2240ms)");
  // 28 frames fill exactly one default chunk.
  nemotron.process(pcmBuffer(audio));
  EXPECT_EQ(nemotron.processedChunks(), 1);
  EXPECT_EQ(nemotron.finishWithTokenTimings().timings, helloTimings());
  const auto calls = set.encoder->calls();
  ASSERT_EQ(calls.size(), 2u);  // the probe and the chunk
  // The chunk's mel input has 233 columns, 9 more than the 224 chunk frames.
  EXPECT_EQ(calls[1].inputs.multiArray("mel")->shape(), (std::vector<std::int64_t>{1, 128, 233}));
  EXPECT_EQ(calls[1].inputs.multiArray("cache_channel")->shape(), (std::vector<std::int64_t>{1, 24, 70, 1024}));
}

TEST_F(NemotronRecognizerTest, TheLoadTimeProbeRefusesAnEncoderThatAnswersZerosOrNothing) {
  NemotronScriptOptions zeros;
  zeros.zeroEncoder = true;
  // zeroEncoder makes the probe see an all-zero output, and the load refuses it with the message
  // below.
  writeFolder(zeros);
  StreamingNemotronAsrManager nemotron;
  EXPECT_EQ(errorText([&] { nemotron.loadModels(modelFolder); }),
            "Encoder ANE program failed to instantiate: Nemotron int8 encoder returned all-zero output on a load-time "
            "probe — the ANE program did not instantiate (see CoreML ANEProgramProcessRequestDirect status=0x12). "
            "This is the iPadOS cold-start failure; re-download or update the encoder model.");
  // A failed first load leaves the recognizer not initialized.
  EXPECT_EQ(errorText([&] { nemotron.processBufferedAudio(); }), kNotInitialized);

  NemotronScriptOptions silent;
  silent.recordEncoderInputs = true;
  // Without `encoded` the probe fails with a different message. recordEncoderInputs lets the test
  // read the probe's inputs below.
  silent.omitEncoderOutput = "encoded";
  writeFolder(silent);
  EXPECT_EQ(errorText([&] { nemotron.loadModels(modelFolder); }),
            "ASR processing failed: Encoder probe produced no `encoded` output");
  EXPECT_EQ(nemotron.displayName(), "Nemotron 0.6B (2240ms)");  // nothing of the failed sets was installed
  // The probe's input: (i mod 17) × 0.01 + 0.1 over [1, 128, 121], and the fresh caches.
  const auto probe = set.encoder->calls();
  ASSERT_EQ(probe.size(), 1u);
  const auto mel = *probe[0].inputs.multiArray("mel");
  EXPECT_EQ(mel.shape(), (std::vector<std::int64_t>{1, 128, 121}));
  // Index 35 is in the first mel row of 121 columns, and 35 mod 17 = 1, so the value is 0.01 × 1 +
  // 0.1 = 0.11.
  EXPECT_FLOAT_EQ(static_cast<float>(mel.value(35)), 0.01f * 1 + 0.1f);
  // The probe feeds cache_len 1 and a mel_length equal to its 121 columns.
  EXPECT_EQ(probe[0].inputs.multiArray("cache_len")->value(0), 1);
  EXPECT_EQ(probe[0].inputs.multiArray("mel_length")->value(0), 121);
}

TEST_F(NemotronRecognizerTest, ALoadReplacesTheWholeModelSetOrNothing) {
  const auto audio = nemotronStreamAudio(helloNemotronFrames(14));
  NemotronFolderContents withFused;
  withFused.fused = true;
  // Loading the fused folder turns on the fused path and logs that it did.
  auto& nemotron = load({}, withFused);
  EXPECT_TRUE(nemotron.usesFusedModel());
  EXPECT_TRUE(logged(platform::LogLevel::info, "Loaded fused decoder_joint (B1) — merged inner-loop path enabled"));

  // A folder without the fused model leaves none from the earlier load.
  writeFolder();
  // Reloading from a folder without the fused model switches back to the separate decoder and
  // joint, as the joint's prediction count shows.
  nemotron.loadModels(modelFolder);
  EXPECT_FALSE(nemotron.usesFusedModel());
  nemotron.process(pcmBuffer(audio));
  EXPECT_EQ(nemotron.finish(), kHelloNemotronTranscript);
  EXPECT_GT(set.joint->predictionCount(), 0);

  // Failed loads keep the set loaded before: no tokenizer, a refused geometry, a broken model.
  NemotronFolderContents noVocabulary;
  noVocabulary.vocabulary.reset();
  writeFolder({}, noVocabulary);
  // A missing vocabulary surfaces as a filesystem error while it is read, and nothing gets
  // installed.
  EXPECT_THROW(nemotron.loadModels(modelFolder), std::filesystem::filesystem_error);
  NemotronFolderContents refused;
  // chunk_mel_frames must be at least 1, and the error names both the key and the bound.
  refused.metadata = R"({"chunk_mel_frames": 0, "chunk_ms": 560})";
  writeFolder({}, refused);
  EXPECT_EQ(errorText([&] { nemotron.loadModels(modelFolder); }),
            "ASR processing failed: Invalid metadata.json value for chunk_mel_frames: 0 is below 1");
  writeFolder();
  std::filesystem::remove_all(modelFolder / "joint.mlmodelc");
  // A missing compiled joint surfaces as MLError from the ML layer.
  EXPECT_THROW(nemotron.loadModels(modelFolder), platform::ml::MLError);
  // Each of the three failed loads left the 1120 ms set from the last successful load in place.
  EXPECT_EQ(nemotron.displayName(), "Nemotron 0.6B (1120ms)");
  // After a reset the kept set still recognizes the audio.
  nemotron.reset();
  nemotron.process(pcmBuffer(audio));
  EXPECT_EQ(nemotron.finish(), kHelloNemotronTranscript);
}

TEST_F(NemotronRecognizerTest, AppendsFromAnotherThreadWhileAChunkIsRecognized) {
  // 56 frames make four chunks. Two are buffered before the other thread appends the last two.
  const auto audio = nemotronStreamAudio(helloNemotronFrames(56));
  auto& nemotron = load();
  const std::size_t half = 2 * 17920;
  nemotron.appendAudio(pcmBuffer(std::span<const float>(audio).first(half)));
  std::thread appender([&] { nemotron.appendAudio(pcmBuffer(std::span<const float>(audio).subspan(half))); });
  // processBufferedAudio runs while the append happens. finish() runs whatever chunks it did not
  // reach, so the total is four either way.
  nemotron.processBufferedAudio();
  appender.join();
  EXPECT_EQ(nemotron.finish(), kHelloNemotronTranscript);
  EXPECT_EQ(nemotron.processedChunks(), 4);
}

}  // namespace
