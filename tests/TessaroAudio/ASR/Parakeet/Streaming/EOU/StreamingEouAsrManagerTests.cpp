// The end-of-utterance recognizer end to end on scripted model folders and
// token audio: transcripts, times, pieces and callbacks; the same stream
// through every output layout, the fused path and failed-then-retried
// chunks; buffering, finishing, loading, resetting and the debug dump.

#include "tests/TessaroAudio/ASR/Parakeet/Streaming/EOU/EouRecognizerFixture.h"

#include "TessaroAudio/ASR/Parakeet/Streaming/Tokenizer.h"
#include "TessaroAudio/ASR/Shared/PunctuationCommitLayer.h"
#include "platform/core/VirtualMainLoop.h"
#include "tests/support/ErrorText.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <limits>
#include <thread>

using namespace tessaro;
using namespace tessaro::test;
using tolvane::test::errorText;

namespace {

// Runs the end-of-utterance recognizer over scripted model folders and token audio, checking
// transcripts, token times, pieces, partial and end-of-utterance callbacks, counters and log
// lines. Most tests build a folder through the fixture's load(), feed audio through process() or
// appendAudio() plus processBufferedAudio(), and read the token lists before finish(), because
// finish() empties them. The same hello stream is replayed through each output layout, the fused
// path, injected prediction failures and another thread's appends, and each must give identical
// results. Further tests cover padding on finish, silence injection, the fused-model switch,
// failed loads, reset and cleanup, the debug feature dump and the chunk presets.
struct StreamResult {
  std::string transcript;
  std::vector<std::int64_t> timesMs;
  std::vector<std::string> pieces;
  std::vector<std::int64_t> eouTimesMs;
};

// Feeds `audio` in pieces of `piece` samples, then finishes.
StreamResult runStream(StreamingEouAsrManager& recognizer, const std::vector<float>& audio, std::size_t piece = 3000) {
  // The last piece may be shorter than `piece`; odd piece sizes make pieces straddle chunk
  // boundaries, so buffering is exercised as well.
  for (std::size_t at = 0; at < audio.size(); at += piece) {
    const std::size_t count = std::min(piece, audio.size() - at);
    recognizer.process(pcmBuffer(std::span<const float>(audio).subspan(at, count)));
  }
  // Times, pieces and end-of-utterance times are read before finish(), which empties those lists
  // and returns the transcript.
  StreamResult result;
  result.timesMs = recognizer.getTokenTimestampsMs();
  result.pieces = recognizer.getRawTokenStrings();
  result.eouTimesMs = recognizer.getEouTimestampsMs();
  result.transcript = recognizer.finish();
  return result;
}

// Token times are stream frame × 40 ms: hello at frame 1 gives 40, "world" and "." at frame 3 both
// give 120, "?" at frame 8 gives 320. The single end-of-utterance time, 1760 ms, is the one the
// first test sees logged with chunk 21.
void expectHelloStream(const StreamResult& result) {
  EXPECT_EQ(result.transcript, kHelloTranscript);
  EXPECT_EQ(result.timesMs, kHelloTimesMs);
  EXPECT_EQ(result.pieces, kHelloPieces);
  EXPECT_EQ(result.eouTimesMs, std::vector<std::int64_t>{1760});
}

TEST_F(EouRecognizerTest, TranscribesTheStreamWithTimesPiecesAndCallbacks) {
  // Default options: 160 ms chunks, 1280 ms debounce, no fused model.
  auto& eou = load();
  std::vector<std::string> partials, confirmed;
  eou.setPartialTranscriptCallback([&](const std::string& text) {
    // Callbacks may read the recognizer while its operation runs.
    EXPECT_EQ(recognizer->getPartialTranscript(), text);
    partials.push_back(text);
  });
  eou.setEouCallback([&](const std::string& text) { confirmed.push_back(text); });

  // Fifty frames of 640 samples (1280-sample shift over 2 valid frames) are 32000 samples, so 25
  // whole chunks run and finish() has nothing left to pad.
  expectHelloStream(runStream(eou, eouStreamAudio(StreamingChunkSize::ms160, helloStreamFrames())));
  // One partial per change of the text: "world" and "." arrive in one frame and give one partial,
  // as do "are" and "you".
  EXPECT_EQ(partials, (std::vector<std::string>{"hello", "hello world.", "hello world. how", "hello world. how are you",
                                                kHelloTranscript}));
  EXPECT_EQ(confirmed, std::vector<std::string>{kHelloTranscript});
  EXPECT_TRUE(eou.eouDetected());
  EXPECT_TRUE(logged(platform::LogLevel::info, "EOU confirmed at chunk 21 (1760ms)"));
  // The counter and the buffer survive finish(); only the token lists and the partial transcript
  // are emptied.
  EXPECT_EQ(eou.processedChunks(), 25);
  EXPECT_EQ(eou.bufferedSampleCount(), 0u);

  // finish() empties the token lists and keeps the acoustic state.
  EXPECT_TRUE(eou.getTokenTimestampsMs().empty());
  EXPECT_TRUE(eou.getRawTokenStrings().empty());
  EXPECT_TRUE(eou.getEouTimestampsMs().empty());
  EXPECT_EQ(eou.getPartialTranscript(), "");
  EXPECT_EQ(eou.finish(), "");
  EXPECT_EQ(eou.processedChunks(), 25);
  EXPECT_TRUE(eou.eouDetected());
}

struct Variant {
  const char* name;
  EouScriptOptions options;
  bool fused;
};

// Every variant must reproduce the reference stream exactly; a layout the recognizer misreads
// shows up as a changed or poisoned transcript.
TEST_F(EouRecognizerTest, EveryOutputLayoutAndTheFusedPathGiveTheSameStream) {
  const auto audio = eouStreamAudio(StreamingChunkSize::ms160, helloStreamFrames());
  EouScriptOptions padded, half, steps, all, checked;
  padded.paddedOutputs = true;
  half.float16Outputs = true;
  steps.decoderSteps = 3;
  all.paddedOutputs = all.float16Outputs = true;
  all.decoderSteps = 2;
  checked.expectedAudio = audio;
  const Variant variants[] = {{"reference", {}, false}, {"padded", padded, false}, {"float16", half, false},
                              {"decoder steps", steps, false}, {"all layouts", all, false},
                              {"fused", {}, true},         {"fused, all layouts", all, true},
                              {"audio checked", checked, false}};
  for (const auto& variant : variants) {
    SCOPED_TRACE(variant.name);
    // Set before load(), which builds the recognizer with this environment.
    environment.set("TESSARO_EOU_FUSED", variant.fused ? "1" : "0");
    auto& eou = load(variant.options, variant.fused);
    // Pieces of 777 samples never line up with the 1280-sample shift.
    expectHelloStream(runStream(eou, audio, 777));
    // Exactly one of the two paths runs: the fused model with the flag and its file, the separate
    // joint otherwise.
    EXPECT_EQ(set.fused->predictionCount() > 0, variant.fused);
    EXPECT_EQ(set.joint->predictionCount() > 0, !variant.fused);
  }
}

TEST_F(EouRecognizerTest, TheKitNoticesLostSamplesCachesAndState) {
  auto audio = eouStreamAudio(StreamingChunkSize::ms160, helloStreamFrames());
  auto cut = audio;
  // Without the audio check, dropping a whole 640-sample frame shifts every later frame code, so
  // the decoded tokens differ.
  cut.erase(cut.begin() + 2000, cut.begin() + 2640);  // one frame lost
  EXPECT_NE(runStream(load(), cut).transcript, kHelloTranscript);

  EouScriptOptions checked;
  checked.expectedAudio = audio;
  auto oneShort = audio;
  oneShort.erase(oneShort.begin() + 3000);  // one sample lost
  // One missing sample leaves frame codes readable, so only the mel comparison of `expectedAudio`
  // catches it and marks frames poison.
  EXPECT_NE(runStream(load(checked), oneShort).transcript.find("POISON"), std::string::npos);

  EouScriptOptions forgetful;
  forgetful.omitEncoderOutput = "new_cache_last_time";
  // Without the new time cache the recognizer cannot carry the frame count, the encoder's cache
  // counts disagree and every frame is poisoned.
  EXPECT_NE(runStream(load(forgetful), audio).transcript.find("POISON"), std::string::npos);
}

struct Failure {
  const char* name;
  EouScriptOptions options;
  std::int64_t chunksBefore;  // chunks stored before the failing one
};

// Predictions count per model and from 1: the encoder's second prediction is chunk 1; the
// decoder's fifth and the joint's sixth both fall inside chunk 1.
TEST_F(EouRecognizerTest, AFailedChunkChangesNothingAndItsRetryGivesTheUnfailedStream) {
  const auto audio = eouStreamAudio(StreamingChunkSize::ms160, helloStreamFrames());
  EouScriptOptions encoder, decoder, joint, late;
  encoder.encoderFailsOn = 2;
  decoder.decoderFailsOn = 5;  // chunk 1, after "world" was chosen
  joint.jointFailsOn = 6;      // chunk 1, the step that chooses "."
  late.jointFailsOn = 11;      // chunk 3, the step that chooses "you"
  const Failure failures[] = {{"encoder", encoder, 1}, {"decoder", decoder, 1}, {"joint", joint, 1}, {"late joint", late, 3}};
  for (const auto& failure : failures) {
    SCOPED_TRACE(failure.name);
    EouScriptOptions options = failure.options;
    options.expectedAudio = audio;
    auto& eou = load(options);
    std::vector<std::string> partials;
    eou.setPartialCallback([&](const std::string& text) { partials.push_back(text); });
    eou.appendAudio(pcmBuffer(audio));
    // The failing chunk must leave no trace: counters, buffer and token times equal those after
    // the chunks before it, and the audio check would poison a retry that started at the wrong
    // sample.
    EXPECT_EQ(errorText([&] { eou.processBufferedAudio(); }), "scripted prediction failure");
    EXPECT_EQ(eou.processedChunks(), failure.chunksBefore);
    EXPECT_EQ(eou.totalSamplesProcessed(), failure.chunksBefore * 1280);
    EXPECT_EQ(eou.bufferedSampleCount(), audio.size() - static_cast<std::size_t>(failure.chunksBefore) * 1280);
    // One stored chunk holds frames 0–1, so only hello at 40 ms; three hold frames 0–5, so hello,
    // world, "." and how. In the late case "are" was already chosen in chunk 3 yet is not kept.
    const std::vector<std::int64_t> storedTimes(kHelloTimesMs.begin(),
                                                kHelloTimesMs.begin() + (failure.chunksBefore == 1 ? 1 : 4));
    EXPECT_EQ(eou.getTokenTimestampsMs(), storedTimes);

    // The retry resumes at the failed chunk with the same buffered audio and caches.
    eou.processBufferedAudio();
    StreamResult result{"", eou.getTokenTimestampsMs(), eou.getRawTokenStrings(), eou.getEouTimestampsMs()};
    result.transcript = eou.finish();
    expectHelloStream(result);
    EXPECT_EQ(partials.back(), kHelloTranscript);
    // Five partials in all, as in the unfailed stream, so the failed attempt added none.
    EXPECT_EQ(partials.size(), 5u);
  }
}

// Each omitted output fails on the very first chunk, so nothing may be counted, consumed or
// stored.
TEST_F(EouRecognizerTest, MissingOutputsFailWithTheirMessageAndChangeNothing) {
  const std::pair<std::string, std::string> encoderCases[] = {{"encoded_output", "ASR processing failed: Missing encoder output"}};
  const std::pair<std::string, std::string> decoderCases[] = {
      {"decoder", "RNNT decoder missing expected output: decoder"},
      {"h_out", "RNNT decoder missing expected output: h_out"},
      {"c_out", "RNNT decoder missing expected output: c_out"}};
  const auto audio = eouStreamAudio(StreamingChunkSize::ms160, helloStreamFrames(12));
  auto check = [&](EouScriptOptions options, const std::string& message) {
    SCOPED_TRACE(message);
    auto& eou = load(options);
    eou.appendAudio(pcmBuffer(audio));
    EXPECT_EQ(errorText([&] { eou.processBufferedAudio(); }), message);
    EXPECT_EQ(eou.processedChunks(), 0);
    EXPECT_EQ(eou.totalSamplesProcessed(), 0);
    EXPECT_EQ(eou.bufferedSampleCount(), audio.size());
    EXPECT_TRUE(eou.getTokenTimestampsMs().empty());
  };
  for (const auto& [output, message] : encoderCases) {
    EouScriptOptions options;
    options.omitEncoderOutput = output;
    check(options, message);
  }
  for (const auto& [output, message] : decoderCases) {
    EouScriptOptions options;
    options.omitDecoderOutput = output;
    check(options, message);
  }
}

struct Buffering {
  StreamingChunkSize size;
  std::size_t samples;
  std::int64_t chunks;
  std::size_t left;
};

// A chunk of `chunkSamples` is taken each `shiftSamples`. For 160 ms, 5120 samples: starts 0, 1280
// and 2560 fit (the last ends at 5120), leaving 5120 − 3×1280 = 1280. For 320 ms, 15200 samples:
// starts 0 and 5120 fit (ending at 15200), leaving 15200 − 10240 = 4960. A 1280 ms chunk equals
// its shift, so 40960 gives exactly 2.
TEST_F(EouRecognizerTest, WholeChunksAreProcessedAndFinishRecognizesTheRestPadded) {
  const Buffering cases[] = {{StreamingChunkSize::ms160, 5120, 3, 1280},
                             {StreamingChunkSize::ms160, 2559, 0, 2559},
                             {StreamingChunkSize::ms320, 15200, 2, 4960},
                             {StreamingChunkSize::ms1280, 20479, 0, 20479},
                             {StreamingChunkSize::ms1280, 40960, 2, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.samples) + " samples, " + std::to_string(durationMs(c.size)) + " ms chunks");
    // A token in every frame: a chunk at a wrong start reads other tokens.
    const std::int64_t frameSamples = shiftSamples(c.size) / validOutputLen(c.size);
    std::vector<FrameSymbols> frames(static_cast<std::size_t>(c.samples / frameSamples) + 2);
    for (std::size_t f = 0; f < frames.size(); ++f) frames[f] = {static_cast<int>(f % 16) + 1, 0};
    auto audio = eouStreamAudio(c.size, frames);
    audio.resize(c.samples);
    EouScriptOptions options;
    options.chunkSize = c.size;
    options.expectedAudio = audio;
    auto& eou = load(options);
    EXPECT_EQ(eou.process(pcmBuffer(audio)), "");
    EXPECT_EQ(eou.processedChunks(), c.chunks);
    EXPECT_EQ(eou.bufferedSampleCount(), c.left);
    EXPECT_EQ(eou.totalSamplesProcessed(), c.chunks * shiftSamples(c.size));

    // finish() pads whatever is buffered into one more chunk, so the count grows by one only when
    // samples were left.
    const std::string text = eou.finish();
    EXPECT_EQ(eou.bufferedSampleCount(), 0u);
    EXPECT_EQ(eou.processedChunks(), c.chunks + (c.left > 0 ? 1 : 0));
    EXPECT_EQ(text.find("POISON"), std::string::npos) << text;
    // Every whole frame of the stream was decoded once.
    const std::size_t decodedFrames = std::min<std::size_t>(
        static_cast<std::size_t>(eou.processedChunks() * validOutputLen(c.size)), c.samples / frameSamples + (c.samples % frameSamples ? 1 : 0));
    // Each decoded frame carries one token, so the word count bounds from below how many frames
    // were decoded.
    EXPECT_GE(std::count(text.begin(), text.end(), ' ') + 1, static_cast<std::ptrdiff_t>(decodedFrames) - 8);
  }
}

TEST_F(EouRecognizerTest, FinishBeforeLoadingAndOnAnEmptyBuffer) {
  StreamingEouAsrManager unloaded(StreamingEouAsrManager::defaultConfiguration(), StreamingChunkSize::ms160, 1280, false,
                                  environment);
  // With nothing buffered, finish() on an unloaded recognizer returns empty instead of failing.
  EXPECT_EQ(unloaded.getPartialTranscript(), "");
  EXPECT_EQ(unloaded.finish(), "");
  // 0.01 s at 16 kHz is 160 samples; once audio is buffered, finish() needs models and fails, and
  // the failure keeps the buffer.
  unloaded.injectSilence(0.01);
  EXPECT_EQ(errorText([&] { unloaded.finish(); }), "AsrManager not initialized. Call initialize() first.");
  EXPECT_EQ(unloaded.bufferedSampleCount(), 160u);

  auto& eou = load();
  // Twelve frames hold the whole sentence, so the partial already has it before finish().
  eou.process(pcmBuffer(eouStreamAudio(StreamingChunkSize::ms160, helloStreamFrames(12))));
  EXPECT_EQ(eou.getPartialTranscript(), "hello world. how are you?");
  EXPECT_EQ(eou.finish(), kHelloTranscript);
  // The first finish() emptied the token lists, so a second one has nothing to return.
  EXPECT_EQ(eou.finish(), "");
}

TEST_F(EouRecognizerTest, InjectedSilenceIsWholeSamplesAndNothingForBadDurations) {
  // Samples are seconds × 16000 cut down to whole samples: 0.123456 s is 1975.296 and gives 1975,
  // 0.00001 s gives 0. Negative, NaN and infinite durations add nothing.
  const std::pair<double, std::size_t> cases[] = {{0.5, 8000},
                                                  {0.0, 0},
                                                  {0.00001, 0},
                                                  {0.123456, 1975},
                                                  {-1.0, 0},
                                                  {std::nan(""), 0},
                                                  {std::numeric_limits<double>::infinity(), 0}};
  StreamingEouAsrManager eou(StreamingEouAsrManager::defaultConfiguration(), StreamingChunkSize::ms160, 1280, false,
                             environment);
  std::size_t total = 0;
  for (const auto& [seconds, samples] : cases) {
    eou.injectSilence(seconds);
    total += samples;
    EXPECT_EQ(eou.bufferedSampleCount(), total) << seconds;
  }
}

TEST_F(EouRecognizerTest, TheFusedModelIsUsedOnlyForExactlyOne) {
  const auto audio = eouStreamAudio(StreamingChunkSize::ms160, helloStreamFrames(12));
  // Only the exact value "1" turns the fused path on; "true", "01", a trailing space or no
  // variable leave it off.
  const std::pair<std::optional<std::string>, bool> cases[] = {
      {"1", true}, {"true", false}, {"01", false}, {"1 ", false}, {std::nullopt, false}};
  for (const auto& [value, fused] : cases) {
    SCOPED_TRACE(value.value_or("(unset)"));
    // A fresh environment per case so an earlier value cannot linger; the log is cleared so the
    // info line is checked per case.
    environment = platform::MapEnvironment();
    if (value) environment.set("TESSARO_EOU_FUSED", *value);
    log->clear();
    auto& eou = load({}, true);
    EXPECT_EQ(runStream(eou, audio).transcript, kHelloTranscript);
    EXPECT_EQ(set.fused->predictionCount() > 0, fused);
    EXPECT_EQ(logged(platform::LogLevel::info,
                     "TESSARO_EOU_FUSED=1: using fused decoder+joint_decision (1 dispatch per RNNT step)"),
              fused);
  }

  // The flag alone is not enough: without the fused file in the folder the recognizer warns and
  // falls back to the separate joint.
  environment.set("TESSARO_EOU_FUSED", "1");
  auto& eou = load({}, false);
  EXPECT_TRUE(logged(platform::LogLevel::warning,
                     "TESSARO_EOU_FUSED=1 set but decoder_joint_decision_fused.mlmodelc not found in " +
                         modelFolder.string() + "; using reference decoder+joint path"));
  EXPECT_EQ(runStream(eou, audio).transcript, kHelloTranscript);
  EXPECT_GT(set.joint->predictionCount(), 0);
}

TEST_F(EouRecognizerTest, AFailedLoadKeepsTheLoadedSet) {
  auto& eou = load();
  const auto good = modelFolder;
  const auto audio = eouStreamAudio(StreamingChunkSize::ms160, helloStreamFrames(12));

  // An array is valid JSON but not a map of pieces, so the vocabulary is rejected with the
  // document's kind in the message.
  const auto notAVocabulary = folder / "array-vocab";
  writeScriptedEouFolder(notAVocabulary, registerScriptedEou(uniqueEouPrefix("other")), false, "[\"a\", \"b\"]");
  EXPECT_EQ(errorText([&] { eou.loadModels(notAVocabulary); }),
            "Vocabulary file " + (notAVocabulary / "vocab.json").string() +
                " is not a JSON object of token pieces: the document is array");
  const auto noJoint = folder / "no-joint";
  writeScriptedEouFolder(noJoint, registerScriptedEou(uniqueEouPrefix("other")));
  std::filesystem::remove_all(noJoint / "joint_decision.mlmodelc");
  EXPECT_NE(errorText([&] { eou.loadModels(noJoint); }), "(no error)");

  // Neither failed load replaced anything: the first folder's joint still decodes the stream.
  EXPECT_EQ(runStream(eou, audio).transcript, kHelloTranscript);
  EXPECT_GT(set.joint->predictionCount(), 0);
  EXPECT_TRUE(logged(platform::LogLevel::info, "Loading CoreML models from " + good.string() + "..."));
  EXPECT_TRUE(logged(platform::LogLevel::info, "Models loaded successfully."));
}

TEST_F(EouRecognizerTest, ResetStartsANewStreamAndCleanupReleasesTheModels) {
  auto& eou = load();
  std::vector<std::string> partials;
  eou.setPartialCallback([&](const std::string& text) { partials.push_back(text); });
  const auto audio = eouStreamAudio(StreamingChunkSize::ms160, helloStreamFrames());
  // 20000 samples reach past the end-of-utterance frame, so there is state for reset() to clear.
  eou.process(pcmBuffer(std::span<const float>(audio).first(20000)));
  ASSERT_TRUE(eou.eouDetected() || eou.processedChunks() > 0);

  eou.reset();
  EXPECT_EQ(eou.processedChunks(), 0);
  EXPECT_EQ(eou.totalSamplesProcessed(), 0);
  EXPECT_EQ(eou.bufferedSampleCount(), 0u);
  EXPECT_FALSE(eou.eouDetected());
  EXPECT_EQ(eou.getPartialTranscript(), "");
  partials.clear();
  // After reset() the full stream gives the reference result, so no cache, count or token
  // survived.
  expectHelloStream(runStream(eou, audio));
  EXPECT_EQ(partials.size(), 5u);

  // After cleanup() the models are gone: partials read empty and processing buffered audio fails
  // as on an unloaded recognizer.
  eou.cleanup();
  EXPECT_TRUE(logged(platform::LogLevel::info, "StreamingEouAsrManager resources cleaned up"));
  EXPECT_EQ(eou.getPartialTranscript(), "");
  eou.appendAudio(pcmBuffer(audio));
  EXPECT_EQ(errorText([&] { eou.processBufferedAudio(); }), "AsrManager not initialized. Call initialize() first.");
}

TEST_F(EouRecognizerTest, DebugFeaturesOfStoredChunksAreDumped) {
  EouScriptOptions options;
  // The third encoder prediction fails, so two chunks are stored: 2 × 128 mel bins × 17 frames =
  // 4352 features, none of them from the failed chunk.
  options.encoderFailsOn = 3;
  auto& eou = load(options, false, 1280, true);
  eou.appendAudio(pcmBuffer(eouStreamAudio(StreamingChunkSize::ms160, helloStreamFrames(12))));
  EXPECT_NE(errorText([&] { eou.processBufferedAudio(); }), "(no error)");
  const auto file = folder / "features.json";
  eou.saveDebugFeatures(file);
  std::ifstream in(file);
  const auto dump = nlohmann::json::parse(in);
  EXPECT_EQ(dump["count"], 2 * 128 * 17);
  EXPECT_EQ(dump["mel_features"].size(), 2u * 128 * 17);
  EXPECT_TRUE(logged(platform::LogLevel::info, "Dumped 4352 features to " + file.string()));
}

TEST_F(EouRecognizerTest, ChunkPresetsAndNames) {
  struct Row {
    StreamingChunkSize size;
    std::int64_t chunk, mels, ms, valid, shift, preCache, frameMs;
    const char* folder;
    const char* name;
  };
  // The 320 ms preset's duration and display name read 630 ms, and its 10080-sample chunk exceeds
  // its 5120-sample shift; the rows pin these values as they stand.
  const Row rows[] = {{StreamingChunkSize::ms160, 2560, 17, 160, 2, 1280, 16, 40, "160ms", "Parakeet EOU 120M (160ms)"},
                      {StreamingChunkSize::ms320, 10080, 64, 630, 4, 5120, 9, 80, "320ms", "Parakeet EOU 120M (630ms)"},
                      {StreamingChunkSize::ms1280, 20480, 129, 1280, 16, 20480, 16, 80, "1280ms",
                       "Parakeet EOU 120M (1280ms)"}};
  for (const auto& row : rows) {
    EXPECT_EQ(chunkSamples(row.size), row.chunk);
    EXPECT_EQ(melFrames(row.size), row.mels);
    EXPECT_EQ(durationMs(row.size), row.ms);
    EXPECT_EQ(validOutputLen(row.size), row.valid);
    EXPECT_EQ(shiftSamples(row.size), row.shift);
    EXPECT_EQ(preCacheSize(row.size), row.preCache);
    EXPECT_EQ(frameDurationMs(row.size), row.frameMs);
    EXPECT_EQ(modelSubdirectory(row.size), row.folder);
    // The mel front end gives the preset's frame count for a chunk.
    EXPECT_EQ((row.chunk + 112) / 160 + 1, row.mels);
    StreamingEouAsrManager eou(StreamingEouAsrManager::defaultConfiguration(), row.size, 640, false, environment);
    EXPECT_EQ(eou.displayName(), row.name);
    EXPECT_TRUE(logged(platform::LogLevel::info, "Initialized with chunk size: " + std::to_string(row.ms) +
                                                     "ms, EOU debounce: 640ms"));
  }
  // The default-constructed recognizer uses CPU and neural engine, allows low-precision GPU
  // accumulation, and debounces 1280 ms.
  StreamingEouAsrManager eou;
  EXPECT_EQ(eou.configuration().computeUnits, platform::ml::ComputeUnits::cpuAndNeuralEngine);
  EXPECT_TRUE(eou.configuration().allowLowPrecisionAccumulationOnGPU);
  EXPECT_EQ(eou.eouDebounceMs(), 1280);
  eou.setEouDebounceMs(320);
  EXPECT_EQ(eou.eouDebounceMs(), 320);
}

TEST_F(EouRecognizerTest, AudioAppendedFromAnotherThreadWhileProcessingIsKept) {
  auto& eou = load();
  const auto audio = eouStreamAudio(StreamingChunkSize::ms160, helloStreamFrames());
  const std::size_t half = 16000;
  eou.appendAudio(pcmBuffer(std::span<const float>(audio).first(half)));
  // The feeder appends 500-sample pieces while the first processBufferedAudio() runs, so appends
  // race with chunk consumption.
  std::thread feeder([&] {
    for (std::size_t at = half; at < audio.size(); at += 500)
      eou.appendAudio(pcmBuffer(std::span<const float>(audio).subspan(at, std::min<std::size_t>(500, audio.size() - at))));
  });
  eou.processBufferedAudio();
  feeder.join();
  // A second pass consumes what arrived after the first stopped; an identical result shows no
  // appended sample was lost or reordered.
  eou.processBufferedAudio();
  StreamResult result{"", eou.getTokenTimestampsMs(), eou.getRawTokenStrings(), eou.getEouTimestampsMs()};
  result.transcript = eou.finish();
  expectHelloStream(result);
}

TEST_F(EouRecognizerTest, ACommitLayerDrivenByTheRecognizerCommitsEachSentenceOnce) {
  auto& eou = load();
  auto loop = std::make_shared<platform::VirtualMainLoop>();
  auto layer = PunctuationCommitLayer::create(0.5, {".", "?"}, true, loop);
  // The driver passes the recognizer's text after what the layer committed.
  std::size_t consumed = 0;
  std::vector<std::string> hypotheses;
  eou.setPartialCallback([&](const std::string& text) {
    // Leading spaces are trimmed so a new sentence starts at its first word, e.g. " how" becomes
    // "how".
    std::string hypothesis = text.substr(std::min(consumed, text.size()));
    hypothesis.erase(0, hypothesis.find_first_not_of(' ') == std::string::npos ? hypothesis.size()
                                                                                : hypothesis.find_first_not_of(' '));
    hypotheses.push_back(hypothesis);
    const auto update = layer->processPartialText(hypothesis);
    // What the layer still shows as ghost text is the uncommitted tail, so everything before it
    // counts as consumed.
    consumed = text.size() - update.ghostText.size();
  });
  eou.setEouCallback([&](const std::string& text) {
    // The end of utterance commits what is left, and the whole recognizer text counts as consumed.
    layer->processEOU();
    consumed = text.size();
  });
  runStream(eou, eouStreamAudio(StreamingChunkSize::ms160, helloStreamFrames()));
  // After "hello world." is committed the next hypothesis is just "how", so each sentence reaches
  // the layer once.
  EXPECT_EQ(hypotheses, (std::vector<std::string>{"hello", "hello world.", "how", "how are you", "how are you?"}));
  EXPECT_EQ(layer->committedText(), "hello world. how are you? ");
  EXPECT_EQ(layer->ghostText(), "");
}

}  // namespace
