#include "TessaroAudio/Diarizer/Offline/Segmentation/OfflineSegmentationProcessor.h"

#include "TessaroAudio/Diarizer/Offline/Core/OfflineDiarizationError.h"
#include "TessaroAudio/Diarizer/Offline/Segmentation/SegmentationStatistics.h"
#include "TessaroAudio/Diarizer/Offline/Utils/ProfilingLog.h"
#include "TessaroAudio/Diarizer/Offline/Utils/VDSPOperations.h"
#include "TessaroAudio/Shared/ArrayElementReader.h"
#include "TessaroAudio/Shared/ZeroCopyDiarizerFeatureProvider.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace tessaro {

namespace ml = platform::ml;

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

const AppLogger& profilingLogger() {
  static const AppLogger logger("OfflineSegmentation");
  return logger;
}

// Fills the window buffer for consecutive window starts. With overlapping
// windows the buffer slides: only the step of new samples at its end is read,
// so every sample of the recording is read from the source once.
class WindowReader {
public:
  WindowReader(const AudioSampleSource& source, int64_t window, int64_t step)
      : source_(source), total_(source.sampleCount()), window_(window), step_(step),
        buffer_(static_cast<std::size_t>(window), 0.0f) {}

  const std::vector<float>& populate(int64_t start) {
    float* data = buffer_.data();
    if (step_ < window_ && previousStart_ && start - step_ == *previousStart_) {
      const int64_t kept = window_ - step_;
      std::copy(data + step_, data + window_, data);
      const int64_t readAt = start + kept;
      const int64_t count = std::clamp<int64_t>(total_ - readAt, 0, step_);
      if (count > 0) source_.copySamples(data + kept, readAt, count);
      std::fill(data + kept + count, data + window_, 0.0f);
    } else {
      const int64_t count = std::clamp<int64_t>(total_ - start, 0, window_);
      if (count > 0) source_.copySamples(data, start, count);
      std::fill(data + count, data + window_, 0.0f);
    }
    previousStart_ = start;
    return buffer_;
  }

private:
  const AudioSampleSource& source_;
  int64_t total_;
  int64_t window_;
  int64_t step_;
  std::vector<float> buffer_;
  std::optional<int64_t> previousStart_;
};

// The output array the decoder reads: "segments", else "log_probs", else the
// first multi-array output.
ml::MultiArray chooseOutput(const ml::DictionaryFeatureProvider& output) {
  if (auto segments = output.multiArray("segments")) return *segments;
  if (auto logProbs = output.multiArray("log_probs")) return *logProbs;
  for (const auto& [name, value] : output.dictionary()) {
    if (value.multiArray() != nullptr) return *value.multiArray();
  }
  std::string names = "[";
  bool first = true;
  for (const auto& [name, value] : output.dictionary()) {
    names += (first ? "\"" : ", \"") + name + "\"";
    first = false;
  }
  throw OfflineDiarizationError::processingFailed("Segmentation model missing expected multiarray output. Available: " +
                                                  names + "]");
}

}  // namespace

const std::vector<std::vector<int64_t>>& OfflineSegmentationProcessor::powerset() {
  static const std::vector<std::vector<int64_t>> table{{}, {0}, {1}, {2}, {0, 1}, {0, 2}, {1, 2}, {0, 1, 2}};
  return table;
}

OfflineSegmentationProcessor::OfflineSegmentationProcessor()
    : logger_("OfflineSegmentation"), memoryOptimizer_(std::make_shared<ANEMemoryOptimizer>()) {}

void OfflineSegmentationProcessor::performWarmup(const ml::Model& model, int64_t window) const {
  const ml::MultiArray warmup = memoryOptimizer_->getPooledBuffer(
      "offline_segmentation_warmup_" + std::to_string(window), {1, 1, window}, ml::DataType::float32);
  warmup.fill(0.0);
  prefetchToNeuralEngine(warmup);
  const ZeroCopyDiarizerFeatureProvider features({{"audio", ml::FeatureValue(warmup)}});
  (void)model.prediction(features);
}

SegmentationOutput OfflineSegmentationProcessor::process(const AudioSampleSource& audioSource,
                                                         const ml::Model& segmentationModel,
                                                         const OfflineDiarizerConfig& config,
                                                         const SegmentationChunkHandler& chunkHandler,
                                                         const platform::CancellationToken& cancellation) const {
  const int64_t total = audioSource.sampleCount();
  if (total <= 0) throw OfflineDiarizationError::noSpeechDetected();
  config.requireRepresentableWindow();
  const int64_t window = config.samplesPerWindow();
  const int64_t step = config.samplesPerStep();
  logger_.debug("Offline segmentation: chunkSize=" + std::to_string(window) + ", stepSize=" + std::to_string(step) +
                ", totalSamples=" + std::to_string(total));

  const auto& table = powerset();
  const auto lastClass = static_cast<int64_t>(table.size()) - 1;
  const float onset = config.segmentation.speechOnsetThreshold;
  const double windowSeconds = config.segmentation.windowDurationSeconds;
  const auto sampleRate = static_cast<double>(config.segmentation.sampleRate);
  SegmentationStatistics statistics(table.size());
  WindowReader reader(audioSource, window, step);

  try {
    performWarmup(segmentationModel, window);
  } catch (const std::exception& error) {
    logger_.debug(std::string("Segmentation warmup skipped due to error: ") + error.what());
  }
  cancellation.throwIfCancelled();

  SegmentationOutput result;
  result.numSpeakers = numSpeakers;
  bool handlerStopped = !chunkHandler;
  int64_t nextStart = 0;
  bool startsLeft = true;
  std::vector<int64_t> starts;
  starts.reserve(maxWindowsPerBatch);
  std::vector<float> row;
  std::vector<float> probabilities;

  while (startsLeft) {
    starts.clear();
    while (startsLeft && static_cast<int64_t>(starts.size()) < maxWindowsPerBatch) {
      starts.push_back(nextStart);
      if (nextStart > std::numeric_limits<int64_t>::max() - step) {
        startsLeft = false;
      } else {
        nextStart += step;
        startsLeft = nextStart < total;
      }
    }
    if (starts.empty()) throw OfflineDiarizationError::processingFailed("Segmentation produced no analysis windows");

    const auto count = static_cast<int64_t>(starts.size());
    const auto preparationStart = Clock::now();
    const ml::MultiArray batch = memoryOptimizer_->getPooledBuffer(
        "offline_segmentation_audio_" + std::to_string(count) + "_" + std::to_string(window), {count, 1, window},
        ml::DataType::float32);
    float* batchData = batch.data<float>();
    const int64_t rowStride = batch.strides()[0];
    for (int64_t i = 0; i < count; ++i) {
      const auto& samples = reader.populate(starts[i]);
      std::copy(samples.begin(), samples.end(), batchData + i * rowStride);
    }
    const double preparation = millisecondsSince(preparationStart);

    const ZeroCopyDiarizerFeatureProvider features({{"audio", ml::FeatureValue(batch)}});
    prefetchToNeuralEngine(batch);
    cancellation.throwIfCancelled();
    const auto predictionStart = Clock::now();
    const auto output = segmentationModel.prediction(features);
    statistics.addTimes(preparation, millisecondsSince(predictionStart), count);

    const ml::MultiArray scores = chooseOutput(output);
    const auto& shape = scores.shape();
    if (shape.size() != 2 && shape.size() != 3) {
      throw OfflineDiarizationError::processingFailed("Unexpected segmentation output shape " +
                                                      scores.shapeDescription());
    }
    const bool batched = shape.size() == 3;
    const int64_t outputBatch = batched ? shape[0] : 1;
    const int64_t frames = shape[batched ? 1 : 0];
    const int64_t classes = shape[batched ? 2 : 1];
    const auto& strides = scores.strides();
    const int64_t windowStride = batched ? strides[0] : 0;
    const int64_t frameStride = strides[batched ? 1 : 0];
    const int64_t classStride = strides[batched ? 2 : 1];
    if (classes > static_cast<int64_t>(table.size())) {
      logger_.error("Segmentation model returned " + std::to_string(classes) + " classes but only " +
                    std::to_string(table.size()) + " powerset entries available");
    }
    const double frameDuration = windowSeconds / static_cast<double>(frames);
    result.numFrames = frames;
    result.frameDuration = frameDuration;
    const ArrayElementReader read(scores);
    row.resize(static_cast<std::size_t>(classes));
    probabilities.resize(static_cast<std::size_t>(classes));

    for (int64_t w = 0; w < std::min(count, outputBatch); ++w) {
      SegmentationChunk chunk;
      chunk.chunkIndex = result.numChunks;
      chunk.chunkOffsetSeconds = static_cast<double>(starts[w]) / sampleRate;
      chunk.frameDuration = frameDuration;
      chunk.logProbs = FrameRows(frames, classes);
      chunk.speakerWeights = FrameRows(frames, numSpeakers);
      for (int64_t f = 0; f < frames; ++f) {
        const int64_t base = w * windowStride + f * frameStride;
        int64_t winner = 0;
        float best = std::numeric_limits<float>::lowest();
        for (int64_t c = 0; c < classes; ++c) {
          row[c] = read.at(base + c * classStride);
          if (row[c] > best) {
            best = row[c];
            winner = c;
          }
        }
        const float normalizer = VDSPOperations::logSumExp(std::span<const float>(row));
        auto logRow = chunk.logProbs[f];
        for (int64_t c = 0; c < classes; ++c) {
          logRow[c] = row[c] - normalizer;
          probabilities[c] = std::exp(logRow[c]);
        }
        const int64_t decoded = std::min(winner, lastClass);
        bool speech = false;
        auto weights = chunk.speakerWeights[f];
        for (int64_t speaker : table[decoded]) {
          if (speaker < numSpeakers) {
            weights[speaker] = 1.0f;
            speech = true;
          }
        }
        statistics.addFrame(probabilities, winner, decoded, speech, onset);
      }

      if (chunk.chunkIndex == 0) {
        std::array<int64_t, numSpeakers> active{};
        for (int64_t f = 0; f < frames; ++f) {
          for (int64_t s = 0; s < numSpeakers; ++s) {
            if (chunk.speakerWeights[f][s] >= onset) ++active[s];
          }
        }
        logger_.debug("Chunk 0 speaker frame counts: [" + std::to_string(active[0]) + ", " +
                      std::to_string(active[1]) + ", " + std::to_string(active[2]) + "]");
      }
      if (!handlerStopped) handlerStopped = chunkHandler(chunk) == SegmentationChunkContinuation::stop;

      result.chunkOffsets.push_back(chunk.chunkOffsetSeconds);
      result.logProbs.push_back(std::move(chunk.logProbs));
      result.speakerWeights.push_back(std::move(chunk.speakerWeights));
      ++result.numChunks;
    }
    cancellation.throwIfCancelled();
  }

  const std::string timings = statistics.log(logger_, result.numChunks, result.numFrames, result.frameDuration);
  if (!timings.empty()) emitProfileLog(timings, profilingLogger());
  return result;
}

}  // namespace tessaro
