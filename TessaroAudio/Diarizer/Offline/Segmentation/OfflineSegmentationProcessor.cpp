/*
 * Starts a window every step samples, fills pooled batch arrays of up to maxWindowsPerBatch
 * windows through WindowReader and runs one prediction per batch. logSoftmax turns each window's
 * slice of the chosen output into log-probabilities, class probabilities and a winning class per
 * frame; the winner indexes the powerset table to set each local speaker's 0/1 weight. Each
 * decoded chunk goes to the handler, until it answers stop, and then into the accumulated
 * SegmentationOutput, while SegmentationStatistics gathers frame and timing figures logged once at
 * the end. WindowReader keeps state between calls, so windows must be populated in start order.
 */
#include "TessaroAudio/Diarizer/Offline/Segmentation/OfflineSegmentationProcessor.h"

#include "TessaroAudio/Diarizer/Offline/Core/OfflineDiarizationError.h"
#include "TessaroAudio/Diarizer/Offline/Segmentation/SegmentationStatistics.h"
#include "TessaroAudio/Diarizer/Offline/Utils/ProfilingLog.h"
#include "TessaroAudio/Shared/ArrayElementReader.h"
#include "TessaroAudio/Shared/ZeroCopyDiarizerFeatureProvider.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <string>

namespace tessaro {

namespace ml = platform::ml;

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
  // A double keeps sub-millisecond preparation times.
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

const AppLogger& profilingLogger() {
  // A function-local static: one logger, built on first use and shared by every processor.
  static const AppLogger logger("OfflineSegmentation");
  return logger;
}

// Fills batch rows for consecutive window starts. With overlapping windows
// only the step of new samples at the window's end is read, so every sample
// of the recording is read from the source once. The window is kept in a
// ring, so sliding it moves no samples: the new ones overwrite the oldest.
class WindowReader {
public:
  // total_ is read once. The first populate always refills the whole ring, because previousStart_
  // is still empty.
  WindowReader(const AudioSampleSource& source, int64_t window, int64_t step)
      : source_(source), total_(source.sampleCount()), window_(window), step_(step),
        ring_(static_cast<std::size_t>(window), 0.0f) {}

  // Writes the window starting at `start` (zero past the end of the audio)
  // into `row`, which holds `window` samples.
  void populate(int64_t start, float* row) {
    // The incremental path needs overlapping windows and a start exactly one step after the
    // previous one; the first start, a jump, or a step of at least a window refills the whole
    // ring.
    if (step_ < window_ && previousStart_ && start - step_ == *previousStart_) {
      // The oldest `step` samples sit at head_; the new ones take their place.
      const int64_t readAt = start + (window_ - step_);
      const int64_t count = std::clamp<int64_t>(total_ - readAt, 0, step_);
      fillRing(head_, readAt, count, step_);
      // The oldest sample, the window's first, now sits one step further on.
      head_ = (head_ + step_) % window_;
    } else {
      head_ = 0;
      fillRing(0, start, std::clamp<int64_t>(total_ - start, 0, window_), window_);
    }
    previousStart_ = start;
    // Unrolling the ring: positions head_ to the end hold the window's start and 0 to head_ its
    // end, together exactly `window` samples.
    std::copy(ring_.begin() + head_, ring_.end(), row);
    std::copy(ring_.begin(), ring_.begin() + head_, row + (window_ - head_));
  }

private:
  // Reads `count` samples from `offset` into `span` ring positions from
  // `position` on (wrapping), zeroing the positions not read.
  void fillRing(int64_t position, int64_t offset, int64_t count, int64_t span) {
    // The span splits at the ring's end. Window 10, position 8, span 4, count 3: two samples go to
    // 8–9, one to 0, and position 1 is zeroed.
    const int64_t firstPart = std::min(span, window_ - position);
    const int64_t firstRead = std::min(count, firstPart);
    if (firstRead > 0) source_.copySamples(ring_.data() + position, offset, firstRead);
    std::fill(ring_.data() + position + firstRead, ring_.data() + position + firstPart, 0.0f);
    const int64_t secondPart = span - firstPart;
    const int64_t secondRead = count - firstRead;
    if (secondRead > 0) source_.copySamples(ring_.data(), offset + firstRead, secondRead);
    std::fill(ring_.data() + std::max<int64_t>(secondRead, 0), ring_.data() + secondPart, 0.0f);
  }

  const AudioSampleSource& source_;
  int64_t total_;
  int64_t window_;
  int64_t step_;
  std::vector<float> ring_;
  int64_t head_ = 0;
  std::optional<int64_t> previousStart_;
};

// The output array the decoder reads: "segments", else "log_probs", else the
// first multi-array output.
ml::MultiArray chooseOutput(const ml::DictionaryFeatureProvider& output) {
  // The dictionary fallback takes the first multi-array in the dictionary's own iteration order.
  if (auto segments = output.multiArray("segments")) return *segments;
  if (auto logProbs = output.multiArray("log_probs")) return *logProbs;
  for (const auto& [name, value] : output.dictionary()) {
    if (value.multiArray() != nullptr) return *value.multiArray();
  }
  // The error lists every output name so a renamed output can be identified.
  std::string names = "[";
  bool first = true;
  for (const auto& [name, value] : output.dictionary()) {
    names += (first ? "\"" : ", \"") + name + "\"";
    first = false;
  }
  throw OfflineDiarizationError::processingFailed("Segmentation model missing expected multiarray output. Available: " +
                                                  names + "]");
}

// Reads one window's class scores (frame f, class c at base + f × frameStride
// + c × classStride, in the output's own element type) and writes their
// log-softmax into `logProbs`, the class probabilities row by row into
// `probabilities`, and each frame's winning class (the first maximum) into
// `winners`.
void logSoftmax(const platform::ml::MultiArray& output, int64_t base, int64_t frameStride, int64_t classStride,
                int64_t frames, int64_t classes, FrameRows& logProbs, std::vector<float>& probabilities,
                std::vector<int64_t>& winners) {
  const auto count = static_cast<std::size_t>(frames * classes);
  std::vector<float> scores(count);
  // Fast path for contiguous single-precision class rows; any other element type or class stride
  // goes through ArrayElementReader one element at a time.
  if (output.dataType() == ml::DataType::float32 && classStride == 1) {
    // Rows of single-precision scores copy as they are, padding left out.
    const float* first = output.data<float>() + base;
    for (int64_t f = 0; f < frames; ++f) std::copy_n(first + f * frameStride, classes, scores.data() + f * classes);
  } else {
    const ArrayElementReader read(output);
    for (int64_t f = 0; f < frames; ++f) {
      for (int64_t c = 0; c < classes; ++c) scores[f * classes + c] = read.at(base + f * frameStride + c * classStride);
    }
  }
  winners.assign(static_cast<std::size_t>(frames), 0);
  probabilities.resize(count);
  for (int64_t f = 0; f < frames; ++f) {
    float* row = scores.data() + f * classes;
    float* shares = probabilities.data() + f * classes;
    float best = std::numeric_limits<float>::lowest();
    for (int64_t c = 0; c < classes; ++c) {
      // Strict comparison keeps the first of equal maxima as the winner.
      if (row[c] > best) {
        best = row[c];
        winners[f] = c;
      }
    }
    // The exponentials around the row's maximum serve both the log-sum-exp
    // and the probabilities.
    float sum = 0;
    for (int64_t c = 0; c < classes; ++c) {
      shares[c] = std::exp(row[c] - best);
      sum += shares[c];
    }
    // best + log(sum) is the row's log-sum-exp. Scores (2, 0): shares 1 and ≈0.135, sum ≈1.135,
    // normalizer ≈2.127, log-probabilities ≈−0.127 and −2.127, probabilities ≈0.881 and 0.119.
    const float normalizer = best + std::log(sum);
    const float inverse = 1.0f / sum;
    for (int64_t c = 0; c < classes; ++c) {
      row[c] -= normalizer;
      shares[c] *= inverse;
    }
  }
  // The score buffer, rewritten in place, becomes the log-probability rows.
  logProbs = FrameRows(frames, classes, std::move(scores));
}

}  // namespace

const std::vector<std::vector<int64_t>>& OfflineSegmentationProcessor::powerset() {
  static const std::vector<std::vector<int64_t>> table{{}, {0}, {1}, {2}, {0, 1}, {0, 2}, {1, 2}, {0, 1, 2}};
  return table;
}

OfflineSegmentationProcessor::OfflineSegmentationProcessor()
    : logger_("OfflineSegmentation"), memoryOptimizer_(std::make_shared<ANEMemoryOptimizer>()) {}

void OfflineSegmentationProcessor::performWarmup(const ml::Model& model, int64_t window) const {
  // The key includes the window length, so each window size gets its own warm-up buffer.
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
  // An empty source counts as no speech before any model work.
  if (total <= 0) throw OfflineDiarizationError::noSpeechDetected();
  // Runs before samplesPerWindow and samplesPerStep are used.
  config.requireRepresentableWindow();
  const int64_t window = config.samplesPerWindow();
  const int64_t step = config.samplesPerStep();
  logger_.debug("Offline segmentation: chunkSize=" + std::to_string(window) + ", stepSize=" + std::to_string(step) +
                ", totalSamples=" + std::to_string(total));

  const auto& table = powerset();
  // With eight table entries lastClass is 7; winners above it are clamped to it.
  const auto lastClass = static_cast<int64_t>(table.size()) - 1;
  const float onset = config.segmentation.speechOnsetThreshold;
  const double windowSeconds = config.segmentation.windowDurationSeconds;
  const auto sampleRate = static_cast<double>(config.segmentation.sampleRate);
  SegmentationStatistics statistics(table.size());
  WindowReader reader(audioSource, window, step);

  // Warm-up is best-effort; a failure is logged and segmentation goes on.
  try {
    performWarmup(segmentationModel, window);
  } catch (const std::exception& error) {
    logger_.debug(std::string("Segmentation warmup skipped due to error: ") + error.what());
  }
  cancellation.throwIfCancelled();

  SegmentationOutput result;
  result.numSpeakers = numSpeakers;
  // Without a handler the processor acts as if already told to stop, so no call is made.
  bool handlerStopped = !chunkHandler;
  int64_t nextStart = 0;
  bool startsLeft = true;
  std::vector<int64_t> starts;
  starts.reserve(maxWindowsPerBatch);
  std::vector<float> probabilities;
  std::vector<int64_t> winners;

  while (startsLeft) {
    starts.clear();
    // Starts run 0, step, 2·step… while below total, so the last window may pass the end and be
    // zero-padded. Total 100000 with step 16000 gives seven starts, 0 to 96000, in one batch.
    while (startsLeft && static_cast<int64_t>(starts.size()) < maxWindowsPerBatch) {
      starts.push_back(nextStart);
      // If adding step would pass the int64 maximum, generation stops; the start just pushed is
      // kept.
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
    // Keyed by window count and length: full batches reuse one buffer, a shorter last batch gets
    // its own.
    const ml::MultiArray batch = memoryOptimizer_->getPooledBuffer(
        "offline_segmentation_audio_" + std::to_string(count) + "_" + std::to_string(window), {count, 1, window},
        ml::DataType::float32);
    float* batchData = batch.data<float>();
    const int64_t rowStride = batch.strides()[0];
    // Starts rise across batches too, so WindowReader's incremental path holds from batch to
    // batch.
    for (int64_t i = 0; i < count; ++i) reader.populate(starts[i], batchData + i * rowStride);
    const double preparation = millisecondsSince(preparationStart);

    const ZeroCopyDiarizerFeatureProvider features({{"audio", ml::FeatureValue(batch)}});
    prefetchToNeuralEngine(batch);
    // Checked just before the prediction, so a cancelled run starts no new model call.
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
    // A 3-D output is window × frame × class; a 2-D output counts as one window, so only the
    // batch's first window is decoded.
    const bool batched = shape.size() == 3;
    const int64_t outputBatch = batched ? shape[0] : 1;
    const int64_t frames = shape[batched ? 1 : 0];
    const int64_t classes = shape[batched ? 2 : 1];
    const auto& strides = scores.strides();
    const int64_t windowStride = batched ? strides[0] : 0;
    const int64_t frameStride = strides[batched ? 1 : 0];
    const int64_t classStride = strides[batched ? 2 : 1];
    // Too many classes is only logged; oversized winners are clamped below.
    if (classes > static_cast<int64_t>(table.size())) {
      logger_.error("Segmentation model returned " + std::to_string(classes) + " classes but only " +
                    std::to_string(table.size()) + " powerset entries available");
    }
    // Window seconds over frames: a 10 s window with 500 frames gives 20 ms.
    const double frameDuration = windowSeconds / static_cast<double>(frames);
    // Rewritten each batch; the returned values are the last batch's.
    result.numFrames = frames;
    result.frameDuration = frameDuration;

    // Decodes as many windows as both the batch and the output hold.
    for (int64_t w = 0; w < std::min(count, outputBatch); ++w) {
      SegmentationChunk chunk;
      // numChunks runs across batches, so chunk indices keep counting from batch to batch.
      chunk.chunkIndex = result.numChunks;
      chunk.chunkOffsetSeconds = static_cast<double>(starts[w]) / sampleRate;
      chunk.frameDuration = frameDuration;
      // Weights start at 0; only the winning class's speakers are set to 1.
      chunk.speakerWeights = FrameRows(frames, numSpeakers);
      logSoftmax(scores, w * windowStride, frameStride, classStride, frames, classes, chunk.logProbs, probabilities,
                 winners);
      for (int64_t f = 0; f < frames; ++f) {
        const int64_t winner = winners[f];
        const int64_t decoded = std::min(winner, lastClass);
        bool speech = false;
        auto weights = chunk.speakerWeights[f];
        for (int64_t speaker : table[decoded]) {
          if (speaker < numSpeakers) {
            weights[speaker] = 1.0f;
            speech = true;
          }
        }
        // Statistics see the model's raw winner and the clamped class actually decoded.
        statistics.addFrame(std::span<const float>(probabilities).subspan(static_cast<std::size_t>(f * classes),
                                                                          static_cast<std::size_t>(classes)),
                            winner, decoded, speech, onset);
      }

      // Only the first chunk is logged. With weights of 0 or 1, any onset above 0 and up to 1
      // counts exactly the frames where a speaker is active.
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
      // The handler sees the whole chunk before its rows are moved out; after stop it is never
      // called again.
      if (!handlerStopped) handlerStopped = chunkHandler(chunk) == SegmentationChunkContinuation::stop;

      result.chunkOffsets.push_back(chunk.chunkOffsetSeconds);
      result.logProbs.push_back(std::move(chunk.logProbs));
      result.speakerWeights.push_back(std::move(chunk.speakerWeights));
      ++result.numChunks;
    }
    // Checked after each batch, so a cancellation drops the output built so far.
    cancellation.throwIfCancelled();
  }

  const std::string timings = statistics.log(logger_, result.numChunks, result.numFrames, result.frameDuration);
  // The profile line is emitted only when the statistics produced text.
  if (!timings.empty()) emitProfileLog(timings, profilingLogger());
  return result;
}

}  // namespace tessaro
