// The preparation stage on the scripted diarizer: segmentation and extraction
// on their own threads joined by the window stream, progress before each
// hand-over, which error wins, and no worker thread outliving a call.

#include "TessaroAudio/Diarizer/Offline/Core/OfflineDiarizationError.h"
#include "TessaroAudio/Diarizer/Offline/Core/OfflineDiarizerManager.h"
#include "platform/ml/MLError.h"
#include "tests/TessaroAudio/Diarizer/CapturedLog.h"
#include "tests/TessaroAudio/Diarizer/ScriptedDiarizerModels.h"
#include "tests/support/ErrorText.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <mutex>
#include <thread>

using namespace tessaro;
namespace ml = platform::ml;
using tolvane::test::errorText;

namespace {

// Threads of this process, from the kernel's own list. A thread is started
// and joined first: a sanitizer's runtime starts a helper thread of its own at
// the program's first thread creation, which is no worker left behind.
std::size_t threadCount() {
  std::thread([] {}).join();
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
  return count;
}

// Three speakers taking turns over `seconds`.
std::vector<test::SpeakerTurn> turnsOver(double seconds) {
  std::vector<test::SpeakerTurn> turns;
  int speaker = 0;
  for (double start = 0.5; start + 3.0 < seconds; start += 4.0) {
    turns.push_back({speaker, start, start + 3.0});
    speaker = (speaker + 1) % 3;
  }
  return turns;
}

class OfflineDiarizerPreparationTests : public testing::Test {
protected:
  explicit OfflineDiarizerPreparationTests(double seconds = 60.0)
      : recording(std::make_shared<test::LabelledRecording>(test::makeLabelledRecording(seconds, turnsOver(seconds)))) {}

  OfflineDiarizerManager loadedManager(OfflineDiarizerConfig config = OfflineDiarizerConfig::defaultConfig) {
    OfflineDiarizerManager manager(std::move(config));
    manager.initialize(kit.models());
    return manager;
  }

  test::CapturedLog log;
  std::shared_ptr<const test::LabelledRecording> recording;
  test::ScriptedDiarizer kit{recording, {.recordInputs = false}};
};

TEST(OfflineDiarizerPreparationEstimateTests, EstimatesWindowsFromTheHopAlone) {
  const struct {
    int64_t samples;
    int64_t expected;
  } cases[] = {{960000, 30}, {16000, 1}, {32000, 1}, {32001, 2}, {0, 1}, {-5, 1}, {INT64_MAX, INT64_MAX / 32000 + 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(OfflineDiarizerManager::estimatedChunkCount(c.samples, 32000), c.expected) << c.samples;
  }
}

TEST_F(OfflineDiarizerPreparationTests, ProgressComesBeforeEachWindowReachesExtraction) {
  OfflineDiarizerManager manager = loadedManager();
  std::mutex mutex;
  std::vector<std::pair<int64_t, int64_t>> calls;
  std::vector<int64_t> filterBanksBefore;
  std::thread::id progressThread;
  const auto prepared = manager.prepare(recording->samples, [&](int64_t segmented, int64_t estimated) {
    std::lock_guard lock(mutex);
    calls.emplace_back(segmented, estimated);
    filterBanksBefore.push_back(kit.fbank->predictionCount());
    progressThread = std::this_thread::get_id();
  });

  ASSERT_EQ(static_cast<int64_t>(calls.size()), prepared.segmentationChunkCount());
  for (std::size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i], std::make_pair(static_cast<int64_t>(i) + 1, int64_t{30})) << i;
    // Window i is not yet handed over, so besides the extractor's warm-up
    // at most the i windows before it can have had their filter banks.
    EXPECT_LE(filterBanksBefore[i], static_cast<int64_t>(i) + 1) << i;
  }
  EXPECT_NE(progressThread, std::this_thread::get_id());

  EXPECT_EQ(prepared.embeddingCount(), static_cast<int64_t>(prepared.timedEmbeddings.size()));
  EXPECT_EQ(prepared.segmentationChunkCount(), prepared.segmentation.numChunks);
  EXPECT_GT(prepared.embeddingCount(), 0);
  EXPECT_EQ(prepared.audioSource->sampleCount(), recording->sampleCount());
  EXPECT_EQ(prepared.audioLoadingSeconds, 0.0);
  EXPECT_GE(prepared.prepareWallSeconds, prepared.segmentationSeconds);
  EXPECT_GE(prepared.prepareWallSeconds, prepared.embeddingExtractionSeconds);
  // Every embedding names a real window and a slot the kit put a speaker in.
  for (const auto& embedding : prepared.timedEmbeddings) {
    ASSERT_LT(embedding.chunkIndex, prepared.segmentation.numChunks);
    EXPECT_NEAR(embedding.startTime, prepared.segmentation.chunkOffsets[embedding.chunkIndex] +
                                         static_cast<double>(embedding.startFrame) * prepared.segmentation.frameDuration,
                1e-6);
  }
  EXPECT_TRUE(log.contains(platform::LogLevel::debug, "OfflineDiarizer", "s (async)"));
}

TEST_F(OfflineDiarizerPreparationTests, TheCallersSourceAndLoadingTimeTravelIntoTheResult) {
  OfflineDiarizerManager manager = loadedManager();
  auto source = std::make_shared<ArrayAudioSampleSource>(recording->samples);
  const auto prepared = manager.prepare(source, 1.25);
  EXPECT_EQ(prepared.audioSource.get(), source.get());
  EXPECT_EQ(prepared.audioLoadingSeconds, 1.25);
}

TEST_F(OfflineDiarizerPreparationTests, ABadConfigurationFailsBeforeAnyLoad) {
  OfflineDiarizerConfig config;
  config.embedding.batchSize = 33;
  int loads = 0;
  OfflineDiarizerManager manager(config, [&](const auto&, const auto&) {
    ++loads;
    return kit.models();
  });
  EXPECT_EQ(errorText([&] { manager.prepare(recording->samples); }),
            "Invalid batch size: embeddingBatchSize must be <= 32 to fit PLDA batch limits");
  EXPECT_EQ(loads, 0);
  EXPECT_FALSE(manager.hasModels());
}

TEST_F(OfflineDiarizerPreparationTests, TheFirstPrepareLoadsTheSetAndLaterOnesReuseIt) {
  int loads = 0;
  OfflineDiarizerManager manager(OfflineDiarizerConfig::defaultConfig, [&](const auto&, const auto&) {
    ++loads;
    return kit.models();
  });
  manager.prepare(recording->samples);
  manager.prepare(recording->samples);
  EXPECT_EQ(loads, 1);
  EXPECT_TRUE(log.contains(platform::LogLevel::info, "OfflineDiarizer", "Offline diarizer models loaded from "));
}

TEST_F(OfflineDiarizerPreparationTests, AnEmptyRecordingIsNoSpeech) {
  OfflineDiarizerManager manager = loadedManager();
  const std::size_t threads = threadCount();
  EXPECT_EQ(errorText([&] { manager.prepare(std::vector<float>{}); }), "No speech detected in audio");
  EXPECT_EQ(threadCount(), threads);
}

// Long enough for the segmentation model to see two batches of windows.
class OfflineDiarizerPreparationFailureTests : public OfflineDiarizerPreparationTests {
protected:
  OfflineDiarizerPreparationFailureTests() : OfflineDiarizerPreparationTests(100.0) {}
};

TEST_F(OfflineDiarizerPreparationFailureTests, SegmentationFailingMidwayWinsAndEndsBothThreads) {
  // Prediction 1 of each model is its stage's warm-up; segmentation's 2 is
  // the first batch of 32 windows. Extraction fails first, on its first
  // window, and segmentation later.
  kit.modify(kit.segmentation, [](ml::ScriptedModel& model) {
    model.failOnPrediction = 3;
    model.predictionFailure = "segmentation gave up";
  });
  kit.modify(kit.embedding, [](ml::ScriptedModel& model) {
    model.failOnPrediction = 2;
    model.predictionFailure = "embedding gave up";
  });
  OfflineDiarizerManager manager = loadedManager();
  const std::size_t threads = threadCount();
  EXPECT_EQ(errorText([&] { manager.prepare(recording->samples); }), "segmentation gave up");
  EXPECT_EQ(threadCount(), threads);
  EXPECT_EQ(kit.embedding->predictionCount(), 2);
}

TEST_F(OfflineDiarizerPreparationFailureTests, SegmentationFailingAloneEndsTheExtractorWithItsError) {
  kit.modify(kit.segmentation, [](ml::ScriptedModel& model) {
    model.failOnPrediction = 3;
    model.predictionFailure = "segmentation gave up";
  });
  OfflineDiarizerManager manager = loadedManager();
  const std::size_t threads = threadCount();
  int64_t progressCalls = 0;
  EXPECT_EQ(errorText([&] { manager.prepare(recording->samples, [&](int64_t, int64_t) { ++progressCalls; }); }),
            "segmentation gave up");
  EXPECT_EQ(threadCount(), threads);
  EXPECT_EQ(progressCalls, 32);
  // The extractor took the windows of the first batch before the stream failed.
  EXPECT_GE(kit.fbank->predictionCount(), 1);
}

TEST_F(OfflineDiarizerPreparationFailureTests, ExtractionFailingLetsSegmentationRunToTheEnd) {
  kit.modify(kit.embedding, [](ml::ScriptedModel& model) {
    model.failOnPrediction = 2;
    model.predictionFailure = "embedding gave up";
  });
  OfflineDiarizerManager manager = loadedManager();
  const std::size_t threads = threadCount();
  EXPECT_THAT(errorText([&] { manager.prepare(recording->samples); }), testing::HasSubstr("embedding gave up"));
  EXPECT_EQ(threadCount(), threads);
  // Warm-up and both batches: every window was still decoded.
  EXPECT_EQ(kit.segmentation->predictionCount(), 3);
}

TEST_F(OfflineDiarizerPreparationFailureTests, AThrowingProgressFunctionFailsTheRunCleanly) {
  OfflineDiarizerManager manager = loadedManager();
  const std::size_t threads = threadCount();
  EXPECT_EQ(errorText([&] {
              manager.prepare(recording->samples, [](int64_t segmented, int64_t) {
                if (segmented == 5) throw std::runtime_error("progress refused");
              });
            }),
            "progress refused");
  EXPECT_EQ(threadCount(), threads);
}

}  // namespace
