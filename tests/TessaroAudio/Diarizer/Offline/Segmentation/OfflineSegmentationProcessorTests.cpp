// Windowed segmentation of a whole recording: window starts and batches,
// reading every sample once, the choice and layout of the model output,
// powerset decoding, the chunk handler, statistics and failures.

#include "TessaroAudio/Diarizer/Offline/Segmentation/OfflineSegmentationProcessor.h"

#include "TessaroAudio/Diarizer/Offline/Core/OfflineDiarizationError.h"
#include "platform/ml/ScriptedModels.h"
#include "tests/TessaroAudio/Diarizer/CapturedLog.h"
#include "tests/TessaroAudio/Diarizer/ScriptedDiarizerModels.h"
#include "tests/support/ErrorText.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <mutex>

using namespace tessaro;
namespace ml = platform::ml;
using tolvane::test::errorText;

namespace {

constexpr int64_t kWindow = 16000;  // 1 s windows at 16 kHz
constexpr int64_t kStep = 3200;     // step ratio 0.2

// With the 16 kHz rate, a 1 s window and ratio 0.2 give a 3200-sample step, matching kStep.
OfflineDiarizerConfig smallWindows(double stepRatio = 0.2) {
  OfflineDiarizerConfig config;
  config.segmentation.windowDurationSeconds = 1.0;
  config.segmentation.stepRatio = stepRatio;
  return config;
}

// The kit is scripted for the same window and step as smallWindows, so its models' outputs line up
// with the processor's windows; one frame count serves both segmentation and weights.
test::DiarizerKitOptions smallKit(int64_t frames = 50) {
  test::DiarizerKitOptions options;
  options.windowSamples = kWindow;
  options.stepSamples = kStep;
  options.segmentationFrames = frames;
  options.weightFrames = frames;
  return options;
}

// An array source that counts how often each sample was copied out.
class CountingSource final : public AudioSampleSource {
public:
  explicit CountingSource(std::vector<float> samples) : samples_(std::move(samples)), reads_(samples_.size(), 0) {}
  int64_t sampleCount() const override { return static_cast<int64_t>(samples_.size()); }
  // Negative offsets are clamped to 0 and counts are cut at the end; each copied index is counted
  // and each non-empty request length recorded.
  void copySamples(float* destination, int64_t offset, int64_t count) const override {
    // The counters are mutable behind a lock so the const interface can still record copies.
    std::lock_guard lock(mutex_);
    const int64_t from = std::max<int64_t>(offset, 0);
    const int64_t n = std::min(count, sampleCount() - from);
    for (int64_t i = 0; i < n; ++i) {
      destination[i] = samples_[from + i];
      ++reads_[from + i];
    }
    if (n > 0) requests_.push_back(n);
  }
  std::vector<int> reads() const { return reads_; }
  std::vector<int64_t> requests() const { return requests_; }

private:
  std::vector<float> samples_;
  mutable std::mutex mutex_;
  mutable std::vector<int> reads_;
  mutable std::vector<int64_t> requests_;
};

// A segmentation model that gives every frame of every window the scores
// `row(frame)` with `classes` classes.
std::shared_ptr<ml::Model> constantModel(const std::string& name, int64_t frames, int64_t classes,
                                         std::function<std::vector<float>(int64_t frame)> row,
                                         std::string outputName = "segments") {
  ml::ScriptedModel model;
  // The output is [windows, frames, classes], with the window count taken from the input batch and
  // the same score row in every frame.
  model.predict = [=](const ml::ScriptedCall& call) {
    const int64_t n = call.input("audio").shape()[0];
    ml::MultiArray scores({n, frames, classes}, ml::DataType::float32);
    for (int64_t w = 0; w < n; ++w)
      for (int64_t f = 0; f < frames; ++f) {
        const auto values = row(f);
        for (int64_t c = 0; c < classes; ++c) scores.setValue({w, f, c}, values[c]);
      }
    return ml::DictionaryFeatureProvider{{outputName, scores}};
  };
  ml::ScriptedModels::registerScript(name, model);
  return ml::ScriptedModels::makeModel(name);
}

class OfflineSegmentationProcessorTests : public testing::Test {
protected:
  // The batches the kit's segmentation model saw, warm-up left out: each
  // batch's window rows.
  std::vector<std::vector<std::vector<float>>> recordedBatches(const test::ScriptedDiarizer& kit) const {
    std::vector<std::vector<std::vector<float>>> batches;
    for (const auto& call : kit.segmentation->calls()) {
      // Prediction number 1 is the warm-up and is skipped.
      if (call.number == 1) continue;
      const auto audio = *call.inputs.multiArray("audio");
      std::vector<std::vector<float>> rows;
      for (int64_t w = 0; w < audio.shape()[0]; ++w) {
        std::vector<float> row(static_cast<std::size_t>(kWindow));
        // The audio input is laid out as [window, 1, sample].
        for (int64_t i = 0; i < kWindow; ++i) row[i] = static_cast<float>(audio.value({w, 0, i}));
        rows.push_back(std::move(row));
      }
      batches.push_back(std::move(rows));
    }
    return batches;
  }

  static std::vector<float> expectedWindow(const std::vector<float>& samples, int64_t start) {
    std::vector<float> window(static_cast<std::size_t>(kWindow), 0.0f);
    // Samples past the end stay 0, matching a zero-padded final window.
    for (int64_t i = 0; i < kWindow && start + i < static_cast<int64_t>(samples.size()); ++i) window[i] = samples[start + i];
    return window;
  }

  test::CapturedLog log;
};

TEST_F(OfflineSegmentationProcessorTests, WindowStartsCoverTheRecordingAndEachBatchHoldsItsWindows) {
  const struct {
    std::string name;
    int64_t samples;
    std::vector<int64_t> batchSizes;
  } cases[] = {
      {"shorter than one step", 3000, {1}},
      {"exact multiple of the step", 10 * kStep, {10}},
      {"33 windows", 32 * kStep + 1, {32, 1}},
  };
  for (const auto& c : cases) {
    auto recording = std::make_shared<test::LabelledRecording>(
        test::makeLabelledRecording(static_cast<double>(c.samples) / 16000.0, {{0, 0.1, 0.3}}, 11));
    test::ScriptedDiarizer kit(recording, smallKit());
    const OfflineSegmentationProcessor processor;
    const ArrayAudioSampleSource source(recording->samples);
    const SegmentationOutput output = processor.process(source, *kit.segmentationModel(), smallWindows());

    const auto batches = recordedBatches(kit);
    ASSERT_EQ(batches.size(), c.batchSizes.size()) << c.name;
    int64_t window = 0;
    for (std::size_t b = 0; b < batches.size(); ++b) {
      ASSERT_EQ(static_cast<int64_t>(batches[b].size()), c.batchSizes[b]) << c.name;
      for (const auto& row : batches[b]) {
        // Windows are counted across batches, so each row must hold the samples from window ·
        // kStep onward.
        ASSERT_EQ(row, expectedWindow(recording->samples, window * kStep)) << c.name << " window " << window;
        ++window;
      }
    }
    EXPECT_EQ(output.numChunks, window) << c.name;
    ASSERT_EQ(output.chunkOffsets.size(), static_cast<std::size_t>(window));
    // Offsets are in seconds, so the last one is (window − 1) · 3200 / 16000.
    EXPECT_EQ(output.chunkOffsets.back(), static_cast<double>((window - 1) * kStep) / 16000.0) << c.name;
    EXPECT_LT((window - 1) * kStep, c.samples) << "no window starts at or past the end";
    EXPECT_EQ(output.numFrames, 50);
    EXPECT_EQ(output.numSpeakers, 3);
    // 50 frames per 1 s window give 1/50 s per frame.
    EXPECT_DOUBLE_EQ(output.frameDuration, 1.0 / 50.0);
  }
}

TEST_F(OfflineSegmentationProcessorTests, WindowsThatSlidePartWayRoundKeepTheirSamplesInOrder) {
  // A step of 5600 samples does not divide the window: the new samples of
  // most windows wrap around the end of the sliding buffer.
  auto recording = std::make_shared<test::LabelledRecording>(test::makeLabelledRecording(5.0, {}, 17));
  test::ScriptedDiarizer kit(recording, smallKit());
  OfflineSegmentationProcessor().process(ArrayAudioSampleSource(recording->samples), *kit.segmentationModel(),
                                         smallWindows(0.35));
  int64_t window = 0;
  for (const auto& batch : recordedBatches(kit)) {
    for (const auto& row : batch) {
      // Rows are compared with a plain copy from the recording, so a slip in reassembling the
      // wrapped samples shows up as a mismatch in that window.
      ASSERT_EQ(row, expectedWindow(recording->samples, window * 5600)) << "window " << window;
      ++window;
    }
  }
  EXPECT_EQ(window, 15);  // starts 0, 5600, … 78400 below 80000
}

TEST_F(OfflineSegmentationProcessorTests, FullAndShortBatchesUseTheirOwnPooledArrays) {
  // 32 · 3200 + 1 samples give 33 windows: one batch of 32 and one of 1.
  auto recording = std::make_shared<test::LabelledRecording>(test::makeLabelledRecording((32.0 * kStep + 1) / 16000.0, {}));
  test::ScriptedDiarizer kit(recording, smallKit());
  const OfflineSegmentationProcessor processor;
  processor.process(ArrayAudioSampleSource(recording->samples), *kit.segmentationModel(), smallWindows());
  // The warm-up array, one for batches of 32 and one for the last window.
  EXPECT_EQ(processor.memoryOptimizer().pooledBufferCount(), 3u);
}

TEST_F(OfflineSegmentationProcessorTests, OverlappingWindowsReadEverySampleOnce) {
  for (double ratio : {0.2, 0.35, 1.0}) {
    // 3.3 s is 52800 samples, which at ratio 1.0 is three full windows plus 4800.
    auto recording = std::make_shared<test::LabelledRecording>(test::makeLabelledRecording(3.3, {}, 5));
    test::ScriptedDiarizer kit(recording, smallKit());
    const CountingSource source(recording->samples);
    const OfflineSegmentationProcessor processor;
    const auto output = processor.process(source, *kit.segmentationModel(), smallWindows(ratio));
    const auto reads = source.reads();
    // Every sample is copied exactly once even when windows overlap, so overlapping samples are
    // reused rather than read again.
    EXPECT_TRUE(std::all_of(reads.begin(), reads.end(), [](int n) { return n == 1; })) << ratio;
    if (ratio == 1.0) {
      // Windows tile the recording: each is read whole, the last up to the end.
      EXPECT_EQ(source.requests(), (std::vector<int64_t>{kWindow, kWindow, kWindow, 4800}));
      EXPECT_EQ(output.numChunks, 4);
    }
  }
}

TEST_F(OfflineSegmentationProcessorTests, KitWindowsDecodeIntoTheirSpeakersRotatedSlots) {
  // Speaker 0 for 0.5 s, then speaker 1, then speaker 2 from 1.7 s.
  auto recording = std::make_shared<test::LabelledRecording>(
      test::makeLabelledRecording(2.4, {{0, 0.0, 0.5}, {1, 0.5, 1.7}, {2, 1.7, 2.4}}, 3));
  // The compact float32 layout and the padded float16 layout must decode identically.
  for (bool halfPadded : {false, true}) {
    auto options = smallKit();
    if (halfPadded) {
      options.segmentationOutputType = ml::DataType::float16;
      options.paddedOutputs = true;
    }
    test::ScriptedDiarizer kit(recording, options);
    std::vector<SegmentationChunk> handed;
    const auto output = OfflineSegmentationProcessor().process(
        ArrayAudioSampleSource(recording->samples), *kit.segmentationModel(), smallWindows(),
        [&](const SegmentationChunk& chunk) {
          handed.push_back(chunk);
          return SegmentationChunkContinuation::proceed;
        });
    ASSERT_EQ(handed.size(), static_cast<std::size_t>(output.numChunks));
    for (const auto& chunk : handed) {
      // The window's first sample, recovered from its offset in seconds.
      const int64_t start = std::llround(chunk.chunkOffsetSeconds * 16000);
      EXPECT_EQ(chunk.speakerWeights, output.speakerWeights[chunk.chunkIndex]);
      for (int64_t f = 0; f < 50; ++f) {
        std::vector<float> expected(3, 0.0f);
        // Each of the 50 frames covers 16000 / 50 = 320 samples.
        for (int64_t i = start + f * 320; i < start + (f + 1) * 320; ++i) {
          const int speaker = kit.speakerAt(i);
          // The kit places speaker s in slot (s + chunkIndex) mod 3 of each window; a slot is
          // marked if that speaker talks anywhere within the frame's samples.
          if (speaker >= 0) expected[(speaker + chunk.chunkIndex) % 3] = 1.0f;
        }
        const auto row = chunk.speakerWeights[f];
        ASSERT_EQ(std::vector<float>(row.begin(), row.end()), expected)
            << (halfPadded ? "half padded " : "") << "chunk " << chunk.chunkIndex << " frame " << f;
        // Log-softmax of a row scoring 5 for its class and 0 for six others.
        const float winner = -std::log1p(6.0f * std::exp(-5.0f));
        const auto logRow = chunk.logProbs[f];
        EXPECT_NEAR(*std::max_element(logRow.begin(), logRow.end()), winner, 1e-5);
        // Each losing class scores 5 less, so its log-probability is the winner's minus 5.
        EXPECT_NEAR(*std::min_element(logRow.begin(), logRow.end()), winner - 5.0f, 1e-5);
      }
    }
  }
}

TEST_F(OfflineSegmentationProcessorTests, ClassCountsTiesAndTheCapOfTheTable) {
  // 8000 samples with 1 s windows and a 3200 step give starts 0, 3200 and 6400, so three chunks.
  const ArrayAudioSampleSource source(std::vector<float>(8000, 0.1f));
  const struct {
    std::string name;
    int64_t classes;
    std::vector<float> scores;
    std::vector<float> speakers;
    bool errorLogged;
  } cases[] = {
      {"seven classes, class 6", 7, {0, 0, 0, 0, 0, 0, 2}, {0, 1, 1}, false},
      {"seven classes, silence", 7, {3, 0, 0, 0, 0, 0, 2}, {0, 0, 0}, false},
      {"eight classes, all three", 8, {0, 0, 0, 0, 0, 0, 0, 1}, {1, 1, 1}, false},
      {"nine classes, class 8 capped", 9, {0, 0, 0, 0, 0, 0, 0, 0, 4}, {1, 1, 1}, true},
      {"tie between 2 and 5", 7, {0, 0, 3, 0, 0, 3, 1}, {0, 1, 0}, false},
  };
  // Scripts are registered by name, so each case needs its own.
  int counter = 0;
  for (const auto& c : cases) {
    const auto model = constantModel("classes-" + std::to_string(counter++), 4, c.classes,
                                     [&](int64_t) { return c.scores; });
    const std::size_t errorsBefore = log.messages(platform::LogLevel::error, "OfflineSegmentation").size();
    const auto output = OfflineSegmentationProcessor().process(source, *model, smallWindows());
    ASSERT_EQ(output.numChunks, 3) << c.name;
    // Every frame has the same scores, so frame 2 of window 0 stands for all of them.
    const auto row = output.speakerWeights[0][2];
    EXPECT_EQ(std::vector<float>(row.begin(), row.end()), c.speakers) << c.name;
    // logProbs keep the model's class count, even the 9 that exceed the table.
    EXPECT_EQ(output.logProbs[0].width(), c.classes) << c.name;
    const auto errors = log.messages(platform::LogLevel::error, "OfflineSegmentation");
    EXPECT_EQ(errors.size() - errorsBefore, c.errorLogged ? 1u : 0u) << c.name;  // once per batch
    if (c.errorLogged) {
      EXPECT_EQ(errors.back(), "Segmentation model returned 9 classes but only 8 powerset entries available");
    }
  }
}

TEST_F(OfflineSegmentationProcessorTests, AStoppedHandlerSeesNoMoreChunksWhileTheOutputHoldsThemAll) {
  auto recording = std::make_shared<test::LabelledRecording>(test::makeLabelledRecording(2.0, {}));
  test::ScriptedDiarizer kit(recording, smallKit());
  std::vector<int64_t> seen;
  const auto output = OfflineSegmentationProcessor().process(
      ArrayAudioSampleSource(recording->samples), *kit.segmentationModel(), smallWindows(),
      [&](const SegmentationChunk& chunk) {
        seen.push_back(chunk.chunkIndex);
        // 2.0 s gives ten windows; stopping at chunk 3 ends the handler calls but not the decoding
        // of the output.
        return chunk.chunkIndex == 3 ? SegmentationChunkContinuation::stop : SegmentationChunkContinuation::proceed;
      });
  EXPECT_EQ(seen, (std::vector<int64_t>{0, 1, 2, 3}));
  EXPECT_EQ(output.numChunks, 10);
  EXPECT_EQ(output.speakerWeights.size(), 10u);
}

TEST_F(OfflineSegmentationProcessorTests, OutputChoiceAndShapes) {
  const ArrayAudioSampleSource source(std::vector<float>(4000, 0.1f));
  const auto logProbsModel =
      constantModel("named-log-probs", 3, 7, [](int64_t) { return std::vector<float>{0, 1, 0, 0, 0, 0, 0}; }, "log_probs");
  EXPECT_EQ(OfflineSegmentationProcessor().process(source, *logProbsModel, smallWindows()).speakerWeights[0][1][0], 1.0f);
  const auto otherModel =
      constantModel("named-other", 3, 7, [](int64_t) { return std::vector<float>{0, 0, 1, 0, 0, 0, 0}; }, "zzz");
  EXPECT_EQ(OfflineSegmentationProcessor().process(source, *otherModel, smallWindows()).speakerWeights[0][1][1], 1.0f);

  ml::ScriptedModel noArray;
  noArray.predict = [](const ml::ScriptedCall&) {
    // Without any multiarray output the error lists the names that were returned.
    return ml::DictionaryFeatureProvider{{"count", ml::FeatureValue::int64(3)}, {"label", ml::FeatureValue::string("x")}};
  };
  ml::ScriptedModels::registerScript("no-array", noArray);
  EXPECT_EQ(errorText([&] { OfflineSegmentationProcessor().process(source, *ml::ScriptedModels::makeModel("no-array"), smallWindows()); }),
            "Processing failed: Segmentation model missing expected multiarray output. Available: [\"count\", \"label\"]");

  // A 2-D [frames, classes] output is taken as one window, while the 4-D shape is refused.
  for (std::vector<int64_t> shape : {std::vector<int64_t>{5, 7}, std::vector<int64_t>{1, 1, 5, 7}}) {
    ml::ScriptedModel shaped;
    shaped.predict = [shape](const ml::ScriptedCall&) {
      return ml::DictionaryFeatureProvider{{"segments", ml::MultiArray(shape, ml::DataType::float32)}};
    };
    const std::string name = "shape-" + std::to_string(shape.size());
    ml::ScriptedModels::registerScript(name, shaped);
    const auto model = ml::ScriptedModels::makeModel(name);
    if (shape.size() == 2) {
      const auto output = OfflineSegmentationProcessor().process(source, *model, smallWindows());
      EXPECT_EQ(output.numChunks, 1);  // a batch of one: the second window gets no chunk
      EXPECT_EQ(output.chunkOffsets.size(), 1u);
      EXPECT_EQ(output.numFrames, 5);
    } else {
      EXPECT_EQ(errorText([&] { OfflineSegmentationProcessor().process(source, *model, smallWindows()); }),
                "Processing failed: Unexpected segmentation output shape [1, 1, 5, 7]");
    }
  }
}

TEST_F(OfflineSegmentationProcessorTests, StatisticsAndTheProfilingLine) {
  auto recording = std::make_shared<test::LabelledRecording>(test::makeLabelledRecording(1.2, {{1, 0.0, 0.6}}));
  test::ScriptedDiarizer kit(recording, smallKit());
  testing::internal::CaptureStderr();
  OfflineSegmentationProcessor().process(ArrayAudioSampleSource(recording->samples), *kit.segmentationModel(),
                                         smallWindows());
  const std::string stderrText = testing::internal::GetCapturedStderr();
  // 1.2 s is 19200 samples, so windows start at 0 … 16000, six in all.
  EXPECT_NE(stderrText.find("[Profiling] Segmentation timings: windows=6 prepareTotal="), std::string::npos) << stderrText;

  const auto debug = log.messages(platform::LogLevel::debug, "OfflineSegmentation");
  const auto has = [&](const std::string& text) {
    return std::find(debug.begin(), debug.end(), text) != debug.end();
  };
  EXPECT_TRUE(has("Offline segmentation: chunkSize=16000, stepSize=3200, totalSamples=19200"));
  // Six windows of 50 frames; speech in the first 30, 20 and 10 frames of
  // windows 0, 1 and 2 (speaker 1 sits in slot 1 of window 0). A frame's
  // class scores 5 against 0 for six others: the winner has probability
  // e^5 / (e^5 + 6) = 0.961, each other class 0.006.
  EXPECT_TRUE(has("Chunk 0 speaker frame counts: [0, 30, 0]"));
  // The average 0.770 equals the empty-class probability averaged over all 300 frames: (240 ·
  // 0.961 + 60 · 0.006) / 300.
  EXPECT_TRUE(has("Segmentation histogram: speechFrames=60 totalFrames=300 speechRatio=0.200 avgNonSpeechProb=0.770"));
  // 60 frames of 1/50 s each make 1.2 s.
  EXPECT_TRUE(has("Segmentation mask speech frames = 60 / 300 (ratio=0.200, speechSeconds≈1.2s)"));
  EXPECT_TRUE(has("Winning speaker probability stats: count=60, avg=0.961, min=0.961, max=0.961"));
  // All 60 winners sit at 0.961, so every threshold up to 0.950 counts 60 and every higher one 0.
  EXPECT_TRUE(has("Winning probability distribution ≥0.500:60, ≥0.700:60, ≥0.800:60, ≥0.900:60, ≥0.950:60, "
                  "≥0.980:0, ≥0.990:0, ≥0.995:0, ≥0.999:0"));
  EXPECT_TRUE(has("Empty-class probability on speech frames: avg=0.006"));
}

TEST_F(OfflineSegmentationProcessorTests, RefusalsAndCancellation) {
  auto recording = std::make_shared<test::LabelledRecording>(test::makeLabelledRecording(2.0, {}));
  test::ScriptedDiarizer kit(recording, smallKit());
  const auto model = kit.segmentationModel();
  // An empty source is refused with this message.
  EXPECT_EQ(errorText([&] { OfflineSegmentationProcessor().process(ArrayAudioSampleSource({}), *model, smallWindows()); }),
            "No speech detected in audio");
  OfflineDiarizerConfig infinite = smallWindows();
  // An infinite duration has no 64-bit sample count, so the configuration is refused.
  infinite.segmentation.windowDurationSeconds = std::numeric_limits<double>::infinity();
  EXPECT_EQ(errorText([&] { OfflineSegmentationProcessor().process(ArrayAudioSampleSource(recording->samples), *model, infinite); }),
            "Invalid configuration: segmentation.windowDurationSeconds (inf) times sampleRate (16000) must give a sample "
            "count that fits 64 bits");

  platform::CancellationSource cancel;
  std::vector<int64_t> seen;
  EXPECT_THROW(OfflineSegmentationProcessor().process(ArrayAudioSampleSource(recording->samples), *model, smallWindows(),
                                                      [&](const SegmentationChunk& chunk) {
                                                        seen.push_back(chunk.chunkIndex);
                                                        // All ten windows of the 2 s recording fit in one
                                                        // batch, so cancelling at chunk 2 still lets chunks
                                                        // 3 … 9 reach the handler.
                                                        if (chunk.chunkIndex == 2) cancel.cancel();
                                                        return SegmentationChunkContinuation::proceed;
                                                      },
                                                      cancel.token()),
               platform::CancellationError);
  // The batch being decoded finishes; nothing after it runs.
  EXPECT_EQ(seen.size(), 10u);
  // The token stays cancelled, so the next run must stop before its first batch.
  const int64_t before = kit.segmentation->predictionCount();
  EXPECT_THROW(OfflineSegmentationProcessor().process(ArrayAudioSampleSource(recording->samples), *model, smallWindows(),
                                                      {}, cancel.token()),
               platform::CancellationError);
  EXPECT_EQ(kit.segmentation->predictionCount(), before + 1);  // only the warm-up
}

}  // namespace
