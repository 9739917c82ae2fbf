// The recognizer manager over scripted models: model installation and
// release, availability, token text, and one inference pass from samples to
// text, timings and confidence, with its failures.

#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/AsrManager.h"
#include "TessaroAudio/Shared/MLArrayCache.h"
#include "platform/log/SystemLog.h"
#include "tests/TessaroAudio/ASR/Parakeet/ScriptedParakeetModels.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace tessaro;
namespace ml = platform::ml;

namespace {

// Appends a process-wide counter so every registered script set gets a new name, even when one
// test registers several sets of the same version.
std::string uniquePrefix(const std::string& name) {
  static std::atomic<int> counter{0};
  return "asr-manager-" + name + "-" + std::to_string(counter++);
}

// Each token's second top-K candidate (id + 100) is its Cyrillic counterpart.
const TokenVocabulary helloWorld{{5, "\u2581Hel"},
                                 {6, "lo"},
                                 {7, "\u2581world"},
                                 {105, "\u2581\u041f\u0440\u0438"},
                                 {106, "\u0432\u0435\u0442"},
                                 {107, "\u2581\u043c\u0438\u0440"}};

using test::helloWorldRecording;

// Each test captures the system log into `log` so that messages can be checked with logged().
// models() builds a scripted set shaped to the requested version and keeps its scripts for
// inspection.
class AsrManagerTests : public testing::Test {
protected:
  void SetUp() override { platform::setSystemLog(log); }
  // Removing the sink at the end keeps later logging from reaching this test's sink.
  void TearDown() override { platform::setSystemLog(nullptr); }

  // Hidden size and blank id always come from the version and override the caller's options. Fused
  // is only ever switched on, so a caller may force it but a fused version cannot be switched off.
  // withEncoder=false builds the set without an encoder model.
  AsrModels models(AsrModelVersion version, test::ParakeetScriptOptions options = {}, bool withEncoder = true) {
    options.hiddenSize = encoderHiddenSize(version);
    options.blankId = blankId(version);
    options.fused = options.fused || hasFusedEncoder(version);
    scripts = test::registerScriptedParakeet(uniquePrefix(std::string(caseName(version))), options);
    return test::makeScriptedAsrModels(scripts, version, helloWorld, withEncoder);
  }

  // Matches the level and the whole message exactly; a substring does not count.
  bool logged(platform::LogLevel level, const std::string& text) const {
    for (const auto& entry : log->entries())
      if (entry.level == level && entry.message == text) return true;
    return false;
  }

  // The "audio_length" the preprocessor saw in its last prediction.
  int64_t lastAudioLength() const {
    // Needs at least one recorded preprocessor prediction, since back() on an empty list is
    // undefined.
    auto calls = scripts.preprocessor->calls();
    return static_cast<int64_t>(calls.back().inputs.multiArray("audio_length")->value(0));
  }

  test::ScriptedParakeet scripts;
  std::shared_ptr<platform::CapturingLogSink> log = std::make_shared<platform::CapturingLogSink>();
};

// Without a set, the manager still answers with defaults: two decoder layers, no version, mel
// chunk context on, no clone and an empty vocabulary.
TEST_F(AsrManagerTests, FreshManagerHasNoModelsAndAnOpenProgressSession) {
  AsrManager manager;
  EXPECT_FALSE(manager.isAvailable());
  EXPECT_EQ(manager.decoderLayerCount(), 2);
  EXPECT_EQ(manager.modelVersion(), std::nullopt);
  EXPECT_TRUE(manager.melChunkContext());
  EXPECT_EQ(manager.makeWorkerClone(), nullptr);
  EXPECT_TRUE(manager.vocabulary()->empty());
  // The session opened at construction already carries 0.0.
  auto stream = manager.transcriptionProgressStream();
  EXPECT_EQ(stream.tryNext(), 0.0);
  EXPECT_EQ(stream.tryNext(), std::nullopt);
  // The audio input of a pass is pooled before the first pass.
  EXPECT_GE(sharedMLArrayCache().pooledCount({1, AsrManager::modelWindowSamples}, ml::DataType::float32), 1u);
}

TEST_F(AsrManagerTests, AvailabilityAndLayersFollowTheInstalledSet) {
  struct Case {
    AsrModelVersion version;
    bool withEncoder;
    bool available;
    int64_t layers;
  };
  // v3 without an encoder is unavailable, while the fused tdtCtc110m needs none and is available.
  // Only that fused set reports one decoder layer.
  const Case cases[] = {
      {AsrModelVersion::v3, true, true, 2},          {AsrModelVersion::v3, false, false, 2},
      {AsrModelVersion::v2, true, true, 2},          {AsrModelVersion::tdtJa, true, true, 2},
      {AsrModelVersion::tdtCtc110m, false, true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(caseName(c.version)) + (c.withEncoder ? " with encoder" : " without encoder"));
    AsrManager manager;
    manager.loadModels(models(c.version, {}, c.withEncoder));
    EXPECT_EQ(manager.isAvailable(), c.available);
    EXPECT_EQ(manager.decoderLayerCount(), c.layers);
    EXPECT_EQ(manager.modelVersion(), c.version);
  }
  // Both lines come from loadModels; the log is captured across all five installations.
  EXPECT_TRUE(logged(platform::LogLevel::info, "Loading AsrManager with provided models"));
  EXPECT_TRUE(logged(platform::LogLevel::info, "AsrManager loaded successfully with provided models"));
}

TEST_F(AsrManagerTests, MelChunkContextIsOffForV3UnlessOverridden) {
  struct Case {
    std::optional<AsrModelVersion> version;
    std::optional<bool> override;
    bool expected;
  };
  // Only a loaded v3 with no override turns the context off. An explicit override wins in both
  // directions, as the v3-with-true and no-model-with-false cases show.
  const Case cases[] = {
      {std::nullopt, std::nullopt, true},          {AsrModelVersion::v2, std::nullopt, true},
      {AsrModelVersion::v3, std::nullopt, false},  {AsrModelVersion::v3, true, true},
      {std::nullopt, false, false},
  };
  for (const auto& c : cases) {
    // The last argument carries the case's override.
    ASRConfig config(16000, TdtConfig::defaultConfig(), 1024, 4, true, 480000, c.override);
    // A case without a version builds a manager with no set at all.
    AsrManager manager(config, c.version ? std::optional<AsrModels>(models(*c.version)) : std::nullopt);
    EXPECT_EQ(manager.melChunkContext(), c.expected);
  }
}

TEST_F(AsrManagerTests, CleanupReleasesModelsUntilInitializedAgain) {
  const AsrModels set = models(AsrModelVersion::v3);
  AsrManager manager(ASRConfig::defaultConfig(), set);
  ASSERT_TRUE(manager.isAvailable());
  manager.cleanup();
  EXPECT_FALSE(manager.isAvailable());
  EXPECT_EQ(manager.modelVersion(), std::nullopt);
  // The vocabulary outlives cleanup: only the models and the version are released.
  EXPECT_EQ(manager.vocabulary()->size(), helloWorld.size());
  EXPECT_TRUE(logged(platform::LogLevel::info, "AsrManager resources cleaned up"));

  TdtDecoderState state(2);
  const auto samples = helloWorldRecording();
  try {
    manager.transcribeSinglePass(samples, state, std::nullopt, std::chrono::steady_clock::now());
    FAIL() << "transcribed without models";
  } catch (const ASRError& error) {
    EXPECT_EQ(error.kind(), ASRError::Kind::notInitialized);
    // The message names initialize(), which the manager offers.
    EXPECT_STREQ(error.what(), "AsrManager not initialized. Call initialize() first.");
  }
  // Reinstalling the same set makes the manager available again without constructing a new one.
  manager.initialize(set);
  EXPECT_TRUE(manager.isAvailable());
  EXPECT_EQ(manager.transcribeSinglePass(samples, state, std::nullopt, std::chrono::steady_clock::now()).text,
            "Hello world");
}

// A clone shares the decoder model and the vocabulary object but gets its own progress emitter, so
// progress reported through a clone goes to a different emitter.
TEST_F(AsrManagerTests, WorkerClonesShareTheLoadedModels) {
  AsrManager manager(ASRConfig::defaultConfig(), models(AsrModelVersion::v3));
  auto clone = manager.makeWorkerClone();
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->asrModels()->decoder(), manager.asrModels()->decoder());
  EXPECT_EQ(clone->vocabulary(), manager.vocabulary());
  EXPECT_NE(clone->progressEmitter(), manager.progressEmitter());
  EXPECT_TRUE(clone->isAvailable());
}

TEST_F(AsrManagerTests, TokensBecomeTrimmedTextWithWordMarkersAsSpaces) {
  const AsrModels base = models(AsrModelVersion::v3);
  // A hand-built set that pairs the scripted models with a vocabulary of edge-case pieces; the
  // nullptr and {} fill the two slots between the joint and the vocabulary.
  AsrManager manager(ASRConfig::defaultConfig(),
                     AsrModels(base.encoder(), base.preprocessor(), base.decoder(), base.joint(), nullptr, {},
                               {{1, "\u2581Hel"}, {2, "lo"}, {3, "\u2581world"}, {4, "\u2581"}, {5, ""}, {6, "\ta\n"}},
                               AsrModelVersion::v3));
  struct Case {
    std::vector<int64_t> ids;
    std::string text;
  };
  // For {1, 2, 3}, the pieces concatenate to " Hello world", and the leading space from the first
  // marker is trimmed. For {4, 1, 2, 4}, they give "  Hello " before trimming.
  const Case cases[] = {
      {{}, ""},
      {{1, 2, 3}, "Hello world"},
      {{4, 1, 2, 4}, "Hello"},        // marker-only pieces leave no outer space
      {{1, 99, 5, 2}, "Hello"},       // unknown ids and empty pieces are skipped
      {{6}, "a\n"},                   // tabs trimmed, line breaks kept
      {{4}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(manager.convertTokensToText(c.ids), c.text);
}

TEST_F(AsrManagerTests, OnePassTurnsEncodedTokensIntoTextTimingsAndConfidence) {
  AsrManager manager(ASRConfig::defaultConfig(), models(AsrModelVersion::v3));
  TdtDecoderState state(manager.decoderLayerCount());
  const ASRResult result =
      manager.transcribeSinglePass(helloWorldRecording(), state, std::nullopt, std::chrono::steady_clock::now());

  EXPECT_EQ(result.text, "Hello world");
  // Duration is the input's length at 16 kHz: 16,000 samples give 1.0 s, regardless of padding.
  EXPECT_DOUBLE_EQ(result.duration, 1.0);
  EXPECT_GE(result.processingTime, 0.0);
  // The mean of 0.7, 0.8 and 0.9.
  EXPECT_NEAR(result.confidence, 0.8f, 1e-6);
  ASSERT_TRUE(result.tokenTimings.has_value());
  // Starts are one frame early (the emission delay), each token one frame long.
  const std::vector<TokenTiming> expected{{" Hel", 5, 0.0, 0.08, 0.7f}, {"lo", 6, 0.16, 0.24, 0.8f},
                                          {" world", 7, 0.40, 0.48, 0.9f}};
  ASSERT_EQ(result.tokenTimings->size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const auto& timing = (*result.tokenTimings)[i];
    EXPECT_EQ(timing.token, expected[i].token);
    EXPECT_EQ(timing.tokenId, expected[i].tokenId);
    EXPECT_NEAR(timing.startTime, expected[i].startTime, 1e-9);
    EXPECT_NEAR(timing.endTime, expected[i].endTime, 1e-9);
    EXPECT_NEAR(timing.confidence, expected[i].confidence, 1e-6);
  }
  EXPECT_FALSE(result.performanceMetrics.has_value());
  EXPECT_FALSE(result.ctcDetectedTerms.has_value());

  // 16,000 samples are aligned to 13 whole frames inside one padded window.
  EXPECT_EQ(lastAudioLength(), 16640);
  EXPECT_EQ(scripts.preprocessor->calls().back().inputs.multiArray("audio_signal")->shape(),
            (std::vector<int64_t>{1, AsrManager::modelWindowSamples}));
  // The caller's state carries the decoder past the last token, with no pending advance.
  EXPECT_EQ(state.lastToken, 7);
  EXPECT_EQ(state.timeJump, std::nullopt);
}

TEST_F(AsrManagerTests, FrameAlignmentStaysInsideOneWindow) {
  AsrManager manager(ASRConfig::defaultConfig(), models(AsrModelVersion::v3));
  // 4800 samples is 3.75 frames, padded to 4 × 1280 = 5120, and 5120 is already whole. 239,361
  // samples would round up to 188 frames, which is 240,640 and beyond the largest accepted input
  // of 240,000, so that length stays as given; 240,000 itself also stays.
  const std::pair<int64_t, int64_t> cases[] = {
      {4800, 5120}, {5120, 5120}, {16000, 16640}, {239361, 239361}, {240000, 240000}};
  for (const auto& [samples, audioLength] : cases) {
    TdtDecoderState state(2);
    manager.transcribeSinglePass(std::vector<float>(static_cast<std::size_t>(samples), 0.0f), state, std::nullopt,
                                 std::chrono::steady_clock::now());
    EXPECT_EQ(lastAudioLength(), audioLength) << samples << " samples";
    // Called directly with alignment on, the helper returns a signal exactly as long as the length
    // it reports.
    auto [aligned, length] = AsrManager::frameAlignedAudio(std::vector<float>(static_cast<std::size_t>(samples)), true);
    EXPECT_EQ(length, audioLength);
    EXPECT_EQ(static_cast<int64_t>(aligned.size()), audioLength);
  }
  // With alignment off, the signal and its length pass through unchanged.
  auto [unaligned, length] = AsrManager::frameAlignedAudio(std::vector<float>(4800), false);
  EXPECT_EQ(length, 4800);
  EXPECT_EQ(unaligned.size(), 4800u);
  TdtDecoderState state(2);
  // transcribeSinglePass refuses more than one window with std::invalid_argument rather than an
  // ASRError; transcribeWithState routes such audio to chunks instead.
  EXPECT_THROW(manager.transcribeSinglePass(std::vector<float>(240001), state, std::nullopt,
                                            std::chrono::steady_clock::now()),
               std::invalid_argument);
}

TEST_F(AsrManagerTests, FusedSetDecodesFromThePreprocessorAlone) {
  // tdtCtc110m's options come out fused, so the set is built without an encoder model and the
  // decoder works from the preprocessor's output.
  AsrManager manager(ASRConfig::defaultConfig(), models(AsrModelVersion::tdtCtc110m));
  TdtDecoderState state(manager.decoderLayerCount());
  EXPECT_EQ(manager.transcribeSinglePass(helloWorldRecording(), state, std::nullopt, std::chrono::steady_clock::now())
                .text,
            "Hello world");
  // No encoder script was registered at all for this set.
  EXPECT_EQ(scripts.encoder, nullptr);
}

TEST_F(AsrManagerTests, LanguageHintReachesOnlyTheV3Decoder) {
  // A Cyrillic hint turns every Latin token into its Cyrillic candidate with
  // v3; the other decoders ignore it (with a debug line).
  for (auto version : {AsrModelVersion::v3, AsrModelVersion::v2, AsrModelVersion::tdtJa}) {
    SCOPED_TRACE(std::string(caseName(version)));
    // Each version gets its own manager, but the log collects from all three, so both debug lines
    // are checked after the loop.
    AsrManager manager(ASRConfig::defaultConfig(), models(version));
    TdtDecoderState state(2);
    const auto result = manager.transcribeSinglePass(helloWorldRecording(), state, Language::russian,
                                                     std::chrono::steady_clock::now());
    EXPECT_EQ(result.text, version == AsrModelVersion::v3 ? "\u041f\u0440\u0438\u0432\u0435\u0442 \u043c\u0438\u0440"
                                                          : "Hello world");
  }
  // v2 and tdtJa each log their own reason for dropping the hint.
  EXPECT_TRUE(logged(platform::LogLevel::debug,
                     "Ignoring `language` hint: script filtering requires the v3 joint decoder; loaded model is v2."));
  EXPECT_TRUE(logged(platform::LogLevel::debug,
                     "Ignoring `language` hint for tdtJa: TokenLanguageFilter currently supports Latin/Cyrillic only; "
                     "Japanese output is always kept."));
}

// The encoder script asks for audio_length, which the preprocessor does not output. The pass finds
// it among the preprocessor's inputs, and the text still decodes.
TEST_F(AsrManagerTests, EncoderTakesMissingInputsFromThePreprocessorInput) {
  test::ParakeetScriptOptions options;
  options.extraEncoderInputs = {"audio_length"};
  AsrManager manager(ASRConfig::defaultConfig(), models(AsrModelVersion::v3, options));
  TdtDecoderState state(2);
  EXPECT_EQ(manager.transcribeSinglePass(helloWorldRecording(), state, std::nullopt, std::chrono::steady_clock::now())
                .text,
            "Hello world");
}

// Each failure surfaces as processingFailed with the exact message. The pooled count of
// window-sized arrays returns to its value from before the pass, so the input array goes back to
// the pool on every error path tested.
TEST_F(AsrManagerTests, FailuresOfAPassAreReportedAndReturnTheAudioArray) {
  const auto pooled = [] {
    return sharedMLArrayCache().pooledCount({1, AsrManager::modelWindowSamples}, ml::DataType::float32);
  };
  struct Case {
    std::string name;
    std::function<AsrModels()> makeModels;
    std::string message;
  };
  const Case cases[] = {
      {"encoder input found nowhere",
       [&] {
         test::ParakeetScriptOptions options;
         // speaker_id is in neither the preprocessor's outputs nor its inputs, which the message
         // lists as available inputs and fallback inputs.
         options.extraEncoderInputs = {"speaker_id"};
         return models(AsrModelVersion::v3, options);
       },
       "ASR processing failed: Missing required encoder input: speaker_id. Available inputs: mel, mel_length, "
       "fallback inputs: audio_length, audio_signal"},
      {"no encoder output", [&] { return models(AsrModelVersion::v2, {}, false); },
       "ASR processing failed: Invalid encoder output"},
      {"no encoder length",
       [&] {
         test::ParakeetScriptOptions options;
         // Without a length output, the fused set fails on the length check, not on the output
         // itself.
         options.omitLengthOutput = true;
         return models(AsrModelVersion::tdtCtc110m, options);
       },
       "ASR processing failed: Invalid encoder output length"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AsrManager manager(ASRConfig::defaultConfig(), c.makeModels());
    const auto before = pooled();
    TdtDecoderState state(2);
    try {
      // The input is exactly one window, the same size as the pooled arrays being counted.
      manager.executeMLInferenceWithTimings(std::vector<float>(AsrManager::modelWindowSamples), state, {});
      FAIL() << "the pass succeeded";
    } catch (const ASRError& error) {
      EXPECT_EQ(error.kind(), ASRError::Kind::processingFailed);
      EXPECT_STREQ(error.what(), c.message.c_str());
    }
    EXPECT_EQ(pooled(), before);
  }
}

// A token cancelled before the call stops the pass before any model runs, and the pooled array
// count is unchanged.
TEST_F(AsrManagerTests, CancelledPassStopsBeforeThePreprocessor) {
  AsrManager manager(ASRConfig::defaultConfig(), models(AsrModelVersion::v3));
  const auto pooled = [] {
    return sharedMLArrayCache().pooledCount({1, AsrManager::modelWindowSamples}, ml::DataType::float32);
  };
  const auto before = pooled();
  platform::CancellationSource source;
  source.cancel();
  TdtDecoderState state(2);
  EXPECT_THROW(manager.executeMLInferenceWithTimings(std::vector<float>(AsrManager::modelWindowSamples), state, {},
                                                     source.token()),
               platform::CancellationError);
  EXPECT_EQ(scripts.preprocessor->predictionCount(), 0);
  EXPECT_EQ(pooled(), before);
}

TEST_F(AsrManagerTests, CancellationDuringThePreprocessorStopsBeforeTheEncoder) {
  // The preprocessor's prediction cancels the pass: the encoder never runs.
  scripts = test::registerScriptedParakeet(uniquePrefix("cancel-before-encoder"));
  platform::CancellationSource source;
  ml::ScriptedModel wrapped = scripts.preprocessor->model();
  // The wrapper cancels first and still returns the real prediction, so the pass must check the
  // token between the preprocessor and the encoder to stop here.
  wrapped.predict = [inner = wrapped.predict, &source](const ml::ScriptedCall& call) {
    source.cancel();
    return inner(call);
  };
  scripts.preprocessor = ml::ScriptedModels::registerScript(scripts.preprocessor->name(), wrapped);
  AsrManager manager(ASRConfig::defaultConfig(), test::makeScriptedAsrModels(scripts, AsrModelVersion::v3, helloWorld));
  const auto pooled = [] {
    return sharedMLArrayCache().pooledCount({1, AsrManager::modelWindowSamples}, ml::DataType::float32);
  };
  const auto before = pooled();
  TdtDecoderState state(2);
  EXPECT_THROW(manager.executeMLInferenceWithTimings(std::vector<float>(AsrManager::modelWindowSamples), state, {},
                                                     source.token()),
               platform::CancellationError);
  EXPECT_EQ(scripts.preprocessor->predictionCount(), 1);
  EXPECT_EQ(scripts.encoder->predictionCount(), 0);
  EXPECT_EQ(pooled(), before);
}

// Even a full-window input is refused when no set was ever installed.
TEST_F(AsrManagerTests, PassWithoutModelsIsNotInitialized) {
  AsrManager manager;
  TdtDecoderState state(2);
  try {
    manager.executeMLInferenceWithTimings(std::vector<float>(AsrManager::modelWindowSamples), state, {});
    FAIL();
  } catch (const ASRError& error) {
    EXPECT_EQ(error.kind(), ASRError::Kind::notInitialized);
  }
}

}  // namespace
