// The sliding-window manager over the real batch recognizer and scripted
// models: which windows are cut, how their tokens are joined and confirmed,
// failed and cancelled windows, and the stream's life.

#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/SlidingWindowAsrManager.h"
#include "TessaroAudio/Shared/DoubleText.h"
#include "platform/log/SystemLog.h"
#include "tests/TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/WordSpotting/ScriptedCtcModels.h"
#include "tests/support/TestEnvironment.h"
#include "tests/TessaroAudio/ASR/Parakeet/SlidingWindow/SlidingWindowTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>

using namespace tessaro;
using test::SeenWindow;

// The confidence of a window holding only "c".
const float cConfidence = test::tokenProbability(3);

namespace {

class SlidingWindowAsrManagerTests : public testing::Test {
protected:
  void SetUp() override { platform::setSystemLog(log); }
  void TearDown() override { platform::setSystemLog(nullptr); }

  // True when some captured entry has exactly this level and text.
  bool logged(platform::LogLevel level, const std::string& text) const {
    for (const auto& entry : log->entries())
      if (entry.level == level && entry.message == text) return true;
    return false;
  }
  // Like logged, but matches any message that begins with the prefix (rfind at position 0).
  bool loggedPrefix(platform::LogLevel level, const std::string& prefix) const {
    for (const auto& entry : log->entries())
      if (entry.level == level && entry.message.rfind(prefix, 0) == 0) return true;
    return false;
  }

  // A manager with the scripted models loaded and streaming from the microphone.
  std::unique_ptr<SlidingWindowAsrManager> streaming(const test::ScriptedSlidingWindowModels& set,
                                                     SlidingWindowAsrConfig config = {}) {
    // loadModels must come before startStreaming, which refuses to start without a recognizer, as
    // the lifecycle test shows.
    auto manager = std::make_unique<SlidingWindowAsrManager>(config);
    manager->loadModels(set.models);
    manager->startStreaming(AudioSource::microphone);
    return manager;
  }

  // Installed as the system log in SetUp and removed in TearDown, so each test's log checks see
  // only its own lines.
  std::shared_ptr<platform::CapturingLogSink> log = std::make_shared<platform::CapturingLogSink>();
};

// Windows of marker audio fed in one buffer; nothing decodes, so every window
// may be frame-aligned (alignment stops only once tokens were accumulated).
TEST_F(SlidingWindowAsrManagerTests, WindowPlansFollowTheReceivedAudio) {
  struct Case {
    const char* name;
    int64_t samples;
    std::vector<SeenWindow> beforeFinish;
    std::vector<SeenWindow> afterFinish;
  };
  // With an 11 s chunk and 2 s contexts, the first regular window needs 13 s (0-13 s). The next
  // starts at 9 s and ends at 24 s. finish flushes the rest from 2 s before the last chunk end.
  // The third value rounds up to whole 1280-sample frames: 208000 is 162.5 frames and becomes
  // 208640, 80000 becomes 80640 (63 frames). It never exceeds 240000.
  const Case cases[] = {
      {"13 s: one regular window at once, then the flush of 9-13 s", 208000,
       {{0, 208000, 208640, 240000}},
       {{0, 208000, 208640, 240000}, {144000, 208000, 64000, 240000}}},
      {"24 s: two regular windows in one call", 384000,
       {{0, 208000, 208640, 240000}, {144000, 384000, 240000, 240000}},
       {{0, 208000, 208640, 240000}, {144000, 384000, 240000, 240000}, {320000, 384000, 64000, 240000}}},
      {"12.9 s: nothing until the input ends, then 0-11 s and 9-12.9 s", 206400,
       {},
       {{0, 176000, 176640, 240000}, {144000, 206400, 62720, 240000}}},
      {"5 s: one final window aligned to 63 frames", 80000, {}, {{0, 80000, 80640, 240000}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto set = test::scriptedSlidingWindowModels("plan");
    auto manager = streaming(set);
    auto updates = manager->transcriptionUpdates();
    manager->streamAudio(test::pcmBuffer(test::markerAudio(c.samples)));
    // Regular windows are cut while streamAudio feeds, so their updates can be awaited before
    // finish. The flush window only appears once finish is called.
    for (std::size_t i = 0; i < c.beforeFinish.size(); ++i) ASSERT_TRUE(updates.next());
    EXPECT_EQ(test::seenWindows(*set.scripts.preprocessor), c.beforeFinish);
    EXPECT_EQ(manager->finish(), "");
    EXPECT_EQ(test::seenWindows(*set.scripts.preprocessor), c.afterFinish);
    // Each update here carries the empty text with the 0.1 confidence of an empty window, which
    // stays below any confirmation.
    for (const auto& update : test::queued(updates)) {
      EXPECT_EQ(update.text, "");
      EXPECT_FLOAT_EQ(update.confidence, 0.1f);
      EXPECT_FALSE(update.isConfirmed);
    }
  }
}

TEST_F(SlidingWindowAsrManagerTests, BuffersOfRandomSizesGiveTheSameWindowsAndUpdatesAsOne) {
  // 40 s is 500 frames of 1280 samples. The letters sit at frame positions between 10 and 470, so
  // they fall into different windows.
  const auto audio = test::lettersAt(40, {{10, 'c'}, {60, 'd'}, {140, 'g'}, {150, 'k'}, {260, 'h'}, {380, 'o'}, {470, 's'}});
  // Feeds the same audio split at the given cut points. Returns the final transcript plus each
  // update's text, confirmation and token ids, so two runs compare by value.
  auto run = [&](const std::vector<std::size_t>& cuts) {
    auto set = test::scriptedSlidingWindowModels("buffers");
    auto manager = streaming(set, test::frameAlignedConfig());
    auto updates = manager->transcriptionUpdates();
    std::size_t from = 0;
    for (std::size_t cut : cuts) {
      manager->streamAudio(test::pcmBuffer(std::span<const float>(audio).subspan(from, cut - from)));
      from = cut;
    }
    const std::string transcript = manager->finish();
    std::vector<std::tuple<std::string, bool, std::vector<int64_t>>> seen;
    for (const auto& update : test::queued(updates)) seen.emplace_back(update.text, update.isConfirmed, update.tokenIds);
    return std::make_pair(transcript, seen);
  };
  const auto whole = run({audio.size()});
  EXPECT_EQ(whole.first, "c d g k h o s");
  EXPECT_EQ(whole.second.size(), 4u);  // frames 0-161, 111-297, 247-433 and the flush of 383-500
  // The fixed seed makes the random splits the same on every run. Each piece is 1 to 60000
  // samples, and the last cut is clamped to the end of the audio.
  std::mt19937 random(31);
  for (int trial = 0; trial < 3; ++trial) {
    std::vector<std::size_t> cuts;
    for (std::size_t at = 0; at < audio.size();) {
      at = std::min(audio.size(), at + std::uniform_int_distribution<std::size_t>(1, 60000)(random));
      cuts.push_back(at);
    }
    // Windows must depend only on the total audio received, not on how it was split into buffers.
    EXPECT_EQ(run(cuts), whole);
  }
}

TEST_F(SlidingWindowAsrManagerTests, ConfirmedTextLagsOneWindowAndPromotesThePreviousText) {
  auto set = test::scriptedSlidingWindowModels("promotion");
  auto manager = streaming(set, test::frameAlignedConfig());
  auto updates = manager->transcriptionUpdates();
  // The first 206080 samples (12.88 s) bring out the first window, which holds only "c". The rest
  // of the 24 s brings the window holding "g".
  const auto audio = test::lettersAt(24, {{10, 'c'}, {200, 'g'}});
  manager->streamAudio(test::pcmBuffer(std::span<const float>(audio).first(206080)));
  // The first window is confirmed, yet the confirmed transcript stays empty. Confirming promotes
  // the previous volatile text (none yet) and makes this window's text the new volatile text,
  // hence the lag of one window.
  auto first = updates.next();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->text, "c");
  EXPECT_TRUE(first->isConfirmed);
  EXPECT_EQ(first->confidence, cConfidence);
  EXPECT_EQ(manager->confirmedTranscript(), "");
  EXPECT_EQ(manager->volatileTranscript(), "c");
  EXPECT_TRUE(logged(platform::LogLevel::debug, "CONFIRMED (" + floatText(cConfidence) +
                                                    ", 12.9s context): promoted to confirmed; new volatile 'c'"));

  // The remaining audio yields the window with "g", and its confirmation promotes "c".
  manager->streamAudio(test::pcmBuffer(std::span<const float>(audio).subspan(206080)));
  auto second = updates.next();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->text, "g");
  EXPECT_EQ(second->tokenIds, std::vector<int64_t>{test::letter('g')});
  ASSERT_EQ(second->tokenTimings.size(), 1u);
  EXPECT_GT(second->tokenTimings[0].startTime, 15.0);  // stream time, not window time
  EXPECT_EQ(manager->confirmedTranscript(), "c");
  EXPECT_EQ(manager->volatileTranscript(), "g");
}

TEST_F(SlidingWindowAsrManagerTests, AVolatileWindowReplacesTheVolatileTextButFinishKeepsItsTokens) {
  auto set = test::scriptedSlidingWindowModels("volatile");
  auto manager = streaming(set, test::frameAlignedConfig());
  auto updates = manager->transcriptionUpdates();
  // 'c' lands in the first window, 'd' at frame 200 in the second, and the flush window comes from
  // finish.
  manager->streamAudio(test::pcmBuffer(test::lettersAt(24, {{10, 'c'}, {200, 'd'}})));
  // finish returns the words of every window, volatile ones included, even though both transcript
  // accessors end empty.
  EXPECT_EQ(manager->finish(), "c d");
  const auto all = test::queued(updates);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_FALSE(all[1].isConfirmed);  // "d" has confidence 0.6
  EXPECT_EQ(manager->confirmedTranscript(), "");
  EXPECT_EQ(manager->volatileTranscript(), "");  // the empty flush window replaced "d" as well
  EXPECT_TRUE(logged(platform::LogLevel::debug, "VOLATILE (0.6): low confidence - updated volatile 'd'"));
}

TEST_F(SlidingWindowAsrManagerTests, ConfirmationThresholdsAreInclusiveAndNaNNeverConfirms) {
  struct Case {
    const char* name;
    double threshold;
    double minContext;
    bool confirmed;
    std::string logLine;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The exact float confidence, widened to double, so equality with the threshold is tested
  // without rounding.
  const double exact = static_cast<double>(cConfidence);
  const std::string shown = floatText(cConfidence);
  // A window confirms when its confidence is at least the threshold and the audio received is at
  // least the minimum context. nextafter moves one representable step above each bound to show
  // both are inclusive. A NaN threshold compares false, so nothing confirms.
  const Case cases[] = {
      {"confidence equal to the threshold", exact, 10.0, true, ""},
      {"threshold just above", std::nextafter(exact, 1.0), 10.0, false,
       "VOLATILE (" + shown + "): low confidence - updated volatile 'c'"},
      {"NaN threshold", nan, 10.0, false, ""},
      {"minimum context equal to the audio received", 0.85, 12.88, true, ""},
      {"minimum context just above", 0.85, std::nextafter(12.88, 14.0), false,
       "VOLATILE (" + shown + "): insufficient context (12.9s) - updated volatile 'c'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    log->clear();
    SlidingWindowAsrConfig config = test::frameAlignedConfig();
    config.confirmationThreshold = c.threshold;
    config.minContextForConfirmation = c.minContext;
    auto set = test::scriptedSlidingWindowModels("threshold");
    auto manager = streaming(set, config);
    auto updates = manager->transcriptionUpdates();
    // 12.88 s of audio is the context the window sees; the log rounds it to 12.9s.
    manager->streamAudio(test::pcmBuffer(test::lettersAt(12.88, {{10, 'c'}})));
    auto update = updates.next();
    ASSERT_TRUE(update);
    EXPECT_EQ(update->isConfirmed, c.confirmed);
    if (!c.logLine.empty()) {
      EXPECT_TRUE(logged(platform::LogLevel::debug, c.logLine));
    }
  }
}

TEST_F(SlidingWindowAsrManagerTests, AnEmptyWindowHasLowConfidenceAndIsNeverConfirmed) {
  auto set = test::scriptedSlidingWindowModels("empty");
  auto manager = streaming(set);
  auto updates = manager->transcriptionUpdates();
  // 13 s of audio with no letters: exactly one regular window, carrying no tokens.
  manager->streamAudio(test::pcmBuffer(test::lettersAt(13, {})));
  auto update = updates.next();
  ASSERT_TRUE(update);
  EXPECT_EQ(update->text, "");
  EXPECT_FLOAT_EQ(update->confidence, 0.1f);
  EXPECT_FALSE(update->isConfirmed);
  EXPECT_TRUE(update->tokenIds.empty());
  EXPECT_TRUE(logged(platform::LogLevel::debug, "VOLATILE (0.1): low confidence - updated volatile ''"));
}

TEST_F(SlidingWindowAsrManagerTests, GlobalFrameOffsetCountsWholeFramesOfTheWindowStart) {
  using Offsets = std::vector<int64_t>;
  // A frame is 1280 samples. A start of 1279 samples is no whole frame and adds 0, while 2560 adds
  // 2 to each offset. An empty list stays empty.
  EXPECT_EQ(SlidingWindowAsrManager::applyGlobalFrameOffset({3, 4}, 1279), (Offsets{3, 4}));
  EXPECT_EQ(SlidingWindowAsrManager::applyGlobalFrameOffset({3, 4}, 2560), (Offsets{5, 6}));
  EXPECT_EQ(SlidingWindowAsrManager::applyGlobalFrameOffset({}, 2560), Offsets{});
}

TEST_F(SlidingWindowAsrManagerTests, AFailedWindowIsSkippedAndTheNextDecodesWithAFreshState) {
  // The encoder's first prediction fails, so the window with 'c' is lost while the later windows
  // still decode.
  auto set = test::scriptedSlidingWindowModels("one-failure", [](platform::ml::ScriptedModel& encoder) {
    encoder.failOnPrediction = 1;
  });
  auto manager = streaming(set, test::frameAlignedConfig());
  auto updates = manager->transcriptionUpdates();
  manager->streamAudio(test::pcmBuffer(test::lettersAt(24, {{10, 'c'}, {200, 'g'}})));
  // Only 'g' survives. The failure counts once and is logged as an error, and recovery resets the
  // decoder state so the next window starts fresh.
  EXPECT_EQ(manager->finish(), "g");
  const auto all = test::queued(updates);
  ASSERT_EQ(all.size(), 2u);  // the second regular window and the flush
  EXPECT_EQ(all[0].text, "g");
  EXPECT_EQ(manager->failedWindowCount(), 1);
  EXPECT_TRUE(loggedPrefix(platform::LogLevel::error,
                           "Model processing error (window failure #1): Model processing failed: "));
  EXPECT_TRUE(loggedPrefix(platform::LogLevel::warning, "Attempting error recovery for: modelProcessingFailed("));
  EXPECT_TRUE(logged(platform::LogLevel::info, "Recovering from model processing error - resetting decoder state"));
  EXPECT_TRUE(logged(platform::LogLevel::info, "Successfully reset decoder state during error recovery"));
  EXPECT_TRUE(logged(platform::LogLevel::warning,
                     "1 window(s) failed during streaming; transcript may be missing segments"));
}

TEST_F(SlidingWindowAsrManagerTests, WhenEveryWindowFailsFinishThrowsTheLastError) {
  auto set = test::scriptedSlidingWindowModels("all-fail", [](platform::ml::ScriptedModel& encoder) {
    // Every encoder call throws, so both the 0-13 s window and the flush fail.
    encoder.predict = [](const platform::ml::ScriptedCall&) -> platform::ml::DictionaryFeatureProvider {
      throw std::runtime_error("encoder broke");
    };
  });
  auto manager = streaming(set);
  manager->streamAudio(test::pcmBuffer(test::lettersAt(13, {{10, 'c'}})));
  try {
    manager->finish();
    FAIL() << "finish returned although no window succeeded";
  } catch (const SlidingWindowAsrError& error) {
    EXPECT_EQ(error.kind(), SlidingWindowAsrError::Kind::modelProcessingFailed);
    EXPECT_NE(std::string(error.what()).find("encoder broke"), std::string::npos) << error.what();
  }
  // The two windows are the regular one and the flush.
  EXPECT_TRUE(logged(platform::LogLevel::error,
                     "All 2 window(s) failed to process; throwing last error instead of returning an empty transcript"));
}

TEST_F(SlidingWindowAsrManagerTests, AWindowCancelledMidRecognitionCountsNothing) {
  // Holds the encoder inside its prediction. The model call signals entered and then waits for
  // released, so cancel lands while a window is mid-recognition.
  struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool released = false;
  };
  auto gate = std::make_shared<Gate>();
  auto set = test::scriptedSlidingWindowModels("cancel", [gate](platform::ml::ScriptedModel& encoder) {
    // Wraps the scripted prediction, so the real output is still returned once released.
    auto inner = encoder.predict;
    encoder.predict = [gate, inner](const platform::ml::ScriptedCall& call) {
      std::unique_lock lock(gate->mutex);
      gate->entered = true;
      gate->changed.notify_all();
      gate->changed.wait(lock, [&] { return gate->released; });
      return inner(call);
    };
  });
  auto manager = streaming(set);
  auto updates = manager->transcriptionUpdates();
  manager->streamAudio(test::pcmBuffer(test::lettersAt(13, {{10, 'c'}})));
  {
    std::unique_lock lock(gate->mutex);
    // Wait until the worker is inside the encoder before cancelling.
    gate->changed.wait(lock, [&] { return gate->entered; });
  }
  // Cancel comes before the release. The window then finishes decoding but must count as neither
  // processed nor failed.
  manager->cancel();
  {
    std::lock_guard lock(gate->mutex);
    gate->released = true;
  }
  gate->changed.notify_all();
  // Joins the worker, so the counts below are final.
  manager->waitUntilStopped();
  EXPECT_EQ(updates.next(), std::nullopt);  // cancel ended the update stream
  EXPECT_EQ(manager->processedChunks(), 0);
  EXPECT_EQ(manager->failedWindowCount(), 0);
  // finish after cancel returns empty and raises nothing for the interrupted window.
  EXPECT_EQ(manager->finish(), "");
  EXPECT_FALSE(loggedPrefix(platform::LogLevel::error, "Model processing error"));
  EXPECT_TRUE(logged(platform::LogLevel::info, "SlidingWindowAsrManager cancelled"));
}

// CTC models whose encoder hears nothing (no frames), so rescoring changes no
// window: what boosting alters here is only which windows are rescored and
// how finish() assembles the transcript. Counts the rescorings.
struct SilentCtcModels {
  // Handle on the registered encoder script. Its prediction count tells how many windows were
  // rescored.
  std::shared_ptr<platform::ml::ScriptHandle> encoder;
  CtcModels models;
};

SilentCtcModels silentCtcModels() {
  namespace ml = platform::ml;
  // Each call registers its scripts under new names, so several sets in one process do not
  // overwrite each other.
  static std::atomic<int> counter{0};
  const std::string id = std::to_string(counter++);
  ml::ScriptedModel mel;
  mel.recordInputs = false;
  // The mel stage returns a fixed block of 188 zeros with length 188. The encoder below ignores
  // its input.
  mel.predict = [](const ml::ScriptedCall&) {
    ml::DictionaryFeatureProvider out;
    out.set("melspectrogram_features", ml::MultiArray::fromFloats({1, 1, 188}, std::vector<float>(188, 0.0f)));
    out.set("mel_length", ml::MultiArray::fromValues({1}, ml::DataType::int32, {188.0}));
    return out;
  };
  ml::ScriptedModel encoder;
  encoder.recordInputs = false;
  encoder.predict = [](const ml::ScriptedCall&) {
    ml::DictionaryFeatureProvider out;
    // Zero frames in the time dimension, so the CTC head has nothing to rescore.
    out.set("ctc_head_output", ml::MultiArray({1, 0, 33}, ml::DataType::float32));
    return out;
  };
  SilentCtcModels silent;
  ml::ScriptedModels::registerScript("sliding-window-ctc-mel-" + id, mel);
  silent.encoder = ml::ScriptedModels::registerScript("sliding-window-ctc-encoder-" + id, encoder);
  silent.models.melSpectrogram = ml::ScriptedModels::makeModel("sliding-window-ctc-mel-" + id);
  silent.models.encoder = ml::ScriptedModels::makeModel(silent.encoder->name());
  // A vocabulary of 32 placeholder tokens, t0 to t31.
  for (int64_t i = 0; i < 32; ++i) silent.models.vocabulary[i] = "t" + std::to_string(i);
  return silent;
}

// Builds a vocabulary with the given number of placeholder terms; the other arguments are the same
// on every call.
CustomVocabularyContext vocabularyOf(std::size_t terms) {
  std::vector<CustomVocabularyTerm> list;
  for (std::size_t i = 0; i < terms; ++i) list.push_back(CustomVocabularyTerm("Term" + std::to_string(i)));
  return CustomVocabularyContext(std::move(list), 0.5f, -12.0f, 0.5f, 0.54f, 3);
}

TEST_F(SlidingWindowAsrManagerTests, WithBoostingFinishKeepsEveryWindowsWordsAndOnlyConfirmedWindowsAreRescored) {
  tolvane::test::TemporaryFolder root;
  platform::RootedFolders folders(root.path());
  // configureVocabularyBoosting reads the tokenizer from the CTC cache folder under the temporary
  // root, so a tokenizer file is written there first.
  test::writeFile(CtcModels::defaultCacheDirectory(CtcModelVariant::ctc110m, folders) / "tokenizer.json",
                  test::ctcTokenizerJson().dump());
  auto ctc = silentCtcModels();

  auto set = test::scriptedSlidingWindowModels("boosting");
  SlidingWindowAsrManager manager(test::frameAlignedConfig());
  manager.loadModels(set.models);
  manager.configureVocabularyBoosting(vocabularyOf(11), ctc.models, std::nullopt, folders);
  // 11 terms are logged as a large vocabulary and 10 are not. The second call replaces the first
  // configuration.
  EXPECT_TRUE(logged(platform::LogLevel::info, "Vocabulary boosting configured with 11 terms (isLargeVocab: true)"));
  manager.configureVocabularyBoosting(vocabularyOf(10), ctc.models, std::nullopt, folders);
  EXPECT_TRUE(logged(platform::LogLevel::info, "Vocabulary boosting configured with 10 terms (isLargeVocab: false)"));
  manager.startStreaming(AudioSource::microphone);

  // "c" is confirmed, then "d" (confidence 0.6) replaces it as the volatile
  // text, then the empty flush window replaces "d": both transcripts end empty.
  manager.streamAudio(test::pcmBuffer(test::lettersAt(24, {{10, 'c'}, {200, 'd'}})));
  EXPECT_EQ(manager.finish(), "c d");
  EXPECT_EQ(manager.confirmedTranscript(), "");
  EXPECT_EQ(manager.volatileTranscript(), "");
  EXPECT_EQ(ctc.encoder->predictionCount(), 1);  // only the confirmed window was rescored
}

TEST_F(SlidingWindowAsrManagerTests, StartingNeedsAValidConfigurationAndARecognizer) {
  // A default-constructed manager has no recognizer until loadModels, so starting fails with
  // notInitialized.
  SlidingWindowAsrManager unloaded;
  try {
    unloaded.startStreaming(AudioSource::system);
    FAIL() << "started without models";
  } catch (const ASRError& error) {
    EXPECT_EQ(error.kind(), ASRError::Kind::notInitialized);
  }
  auto set = test::scriptedSlidingWindowModels("lifecycle");
  unloaded.loadModels(set.models);
  unloaded.startStreaming(AudioSource::system);
  EXPECT_EQ(unloaded.source(), AudioSource::system);
  EXPECT_TRUE(logged(platform::LogLevel::info, "Starting sliding-window ASR engine for source: system..."));
  // The input has one reader: a second start while it reads is refused.
  try {
    // The error names the source asked for (microphone), while the running stream keeps its first
    // source (system).
    unloaded.startStreaming(AudioSource::microphone);
    FAIL() << "a second worker started";
  } catch (const SlidingWindowAsrError& error) {
    EXPECT_STREQ(error.what(), "A stream already exists for source: microphone");
  }
  EXPECT_EQ(unloaded.source(), AudioSource::system);

  struct Case {
    double chunk;
    const char* messageStart;
  };
  // Validation runs at startStreaming, after loadModels. Each refusal message begins with the text
  // shown.
  const Case refused[] = {
      {12, "Invalid configuration: leftContextSeconds + chunkSeconds + rightContextSeconds = 16.0s (256000 samples)"},
      {0, "Invalid configuration: chunkSeconds = 0.0"},
      {std::numeric_limits<double>::quiet_NaN(), "Invalid configuration: chunkSeconds = nan"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.messageStart);
    SlidingWindowAsrConfig config;
    config.chunkSeconds = c.chunk;
    SlidingWindowAsrManager manager(config);
    manager.loadModels(set.models);
    try {
      manager.startStreaming(AudioSource::microphone);
      FAIL() << "started with an invalid configuration";
    } catch (const SlidingWindowAsrError& error) {
      EXPECT_EQ(std::string(error.what()).rfind(c.messageStart, 0), 0u) << error.what();
    }
    // finish on a manager that never started returns empty rather than waiting on a worker.
    EXPECT_EQ(manager.finish(), "");  // no worker was started
  }
}

TEST_F(SlidingWindowAsrManagerTests, AudioAfterFinishIsDroppedEvenAfterAReset) {
  auto set = test::scriptedSlidingWindowModels("after-finish");
  auto manager = streaming(set);
  // finish closes the input for good. The later reset does not reopen it, so audio fed afterwards
  // never reaches the preprocessor.
  EXPECT_EQ(manager->finish(), "");  // nothing fed
  EXPECT_TRUE(logged(platform::LogLevel::info, "Final transcription: 0 characters"));
  manager->reset();
  manager->streamAudio(test::pcmBuffer(test::lettersAt(13, {{10, 'c'}})));
  EXPECT_EQ(manager->finish(), "");
  EXPECT_EQ(set.scripts.preprocessor->predictionCount(), 0);

  // A new manager over the same scripts still decodes, so the drop applies per manager.
  auto fresh = streaming(set);
  fresh->streamAudio(test::pcmBuffer(test::lettersAt(5, {{10, 'c'}, {30, 'k'}})));
  EXPECT_EQ(fresh->finish(), "c k");
  // The transcript "c k" is 3 characters.
  EXPECT_TRUE(logged(platform::LogLevel::info, "Final transcription: 3 characters"));
}

TEST_F(SlidingWindowAsrManagerTests, UpdatesGoOnlyToTheLatestListenerAndCancelEndsThem) {
  auto set = test::scriptedSlidingWindowModels("listeners");
  auto manager = streaming(set);
  // A second call ends the first listener's stream; only the latest listener receives updates.
  auto first = manager->transcriptionUpdates();
  auto second = manager->transcriptionUpdates();
  EXPECT_EQ(first.next(), std::nullopt);  // ended, so its listener's loop stops
  manager->streamAudio(test::pcmBuffer(test::lettersAt(13, {{10, 'c'}})));
  auto update = second.next();
  ASSERT_TRUE(update);
  EXPECT_EQ(update->text, "c");

  std::vector<std::string> heard;
  // The listener drains whatever is left. cancel must end next() with nullopt, or the join below
  // would hang.
  std::thread listener([&] {
    while (auto next = second.next()) heard.push_back(next->text);
  });
  manager->cancel();
  listener.join();
  // At most one further update may slip through before cancel takes effect.
  EXPECT_LE(heard.size(), 1u);
}

}  // namespace
