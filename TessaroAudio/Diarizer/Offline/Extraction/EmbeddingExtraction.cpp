// The streaming extraction run of OfflineEmbeddingExtractor: windows come in
// from segmentation, are prepared for FBANK at once and computed in batches;
// every local speaker's weights become a mask, one embedding per kept
// speaker, projected through PLDA in batches.

#include "TessaroAudio/Diarizer/Offline/Core/OfflineDiarizationError.h"
#include "TessaroAudio/Diarizer/Offline/Extraction/OfflineEmbeddingExtractor.h"
#include "TessaroAudio/Diarizer/Offline/Extraction/WeightInterpolation.h"
#include "TessaroAudio/Diarizer/Offline/Utils/ProfilingLog.h"
#include "TessaroAudio/Shared/DoubleText.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <optional>
#include <string>

namespace tessaro {

namespace ml = platform::ml;

namespace {

using Clock = std::chrono::steady_clock;

// Elapsed time in fractional milliseconds, used by all the timing counters.
double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A separate logger, passed to emitProfileLog along with the timing line.
const AppLogger& profilingLogger() {
  static const AppLogger logger("OfflineEmbedding");
  return logger;
}

// One window waiting in the FBANK batch.
struct OfflineChunkBatchInfo {
  int64_t chunkIndex = 0;
  double chunkOffsetSeconds = 0;  // the resolved window start
  double frameDuration = 0;       // the resolved seconds per frame
  // Moved out of the received chunk. These weights are used once the batch's FBANK features exist.
  FrameRows speakerWeights;
};

// One embedding waiting for its PLDA projection.
struct OfflineEmbeddingPending {
  int64_t chunkIndex = 0;
  int64_t speakerIndex = 0;
  int64_t startFrame = 0;
  int64_t endFrame = 0;
  std::vector<float> frameWeights;
  double startTime = 0;
  double endTime = 0;
  std::vector<float> embedding256;
};

// The mask and embedding last computed for one local speaker slot.
struct CachedSpeakerEmbedding {
  // The mask on the segmentation frame grid, before interpolation, so later comparisons use the
  // same grid.
  std::vector<float> mask;
  std::vector<float> embedding;
};

float sum(std::span<const float> values) {
  float total = 0;
  for (float value : values) total += value;
  return total;
}

}  // namespace

// One extraction pass. It holds the pending FBANK and PLDA batches, the reuse cache and the
// statistics. A new Run is built per call, so no state carries over between calls.
class OfflineEmbeddingExtractor::Run {
public:
  // embeddingBatch_ is at least 1 and at most the model batch limit. For example, batchSize 32
  // with a limit of 16 gives 16. results_ reserves eight times the configured batch size.
  Run(const OfflineEmbeddingExtractor& extractor, const AudioSampleSource& source,
      const platform::CancellationToken& cancellation)
      : x_(extractor),
        source_(source),
        cancellation_(cancellation),
        embeddingBatch_(std::max<int64_t>(1, std::min(x_.modelBatchLimit_, x_.config_.embedding.batchSize))),
        fbankBatch_(std::min(x_.modelBatchLimit_, fbankBatchCap)),
        windowSamples_(x_.windowSamples()),
        totalSamples_(source.sampleCount()),
        skipThreshold_(x_.config_.embedding.skipStrategy.maskSimilarityThreshold) {
    fbankInputs_.reserve(static_cast<std::size_t>(fbankBatch_));
    fbankInfos_.reserve(static_cast<std::size_t>(fbankBatch_));
    embeddings_.reserve(static_cast<std::size_t>(embeddingBatch_));
    pending_.reserve(static_cast<std::size_t>(embeddingBatch_));
    results_.reserve(static_cast<std::size_t>(8 * std::max<int64_t>(0, x_.config_.embedding.batchSize)));
  }

  // Windows are pulled until next() reports the stream is finished. The partial FBANK batch is
  // flushed before the partial PLDA batch, because processing FBANK output adds embeddings to the
  // PLDA batch.
  std::vector<TimedEmbedding> run(const SegmentationChunkStream& stream) {
    performEmbeddingWarmup();
    while (true) {
      // Cancellation is checked before every pull as well as inside next().
      cancellation_.throwIfCancelled();
      std::optional<SegmentationChunk> chunk = stream.next(cancellation_);
      if (!chunk) break;
      receive(std::move(*chunk));
    }
    if (!fbankInputs_.empty()) processFbankBatch();
    if (!embeddings_.empty()) flushEmbeddings();
    logSummary();
    return std::move(results_);
  }

private:
  // Runs both models once on silence and an all-zero mask, then discards the output. A failure
  // here is only logged and does not stop the run.
  void performEmbeddingWarmup() {
    try {
      std::vector<float> zeros(static_cast<std::size_t>(x_.audioSampleCount_), 0.0f);
      const ml::MultiArray fbank = x_.runFbankModel(x_.prepareFbankInput(zeros.data(), 0));
      const std::vector<float> weights(static_cast<std::size_t>(x_.weightFrameCount_), 0.0f);
      (void)x_.runEmbeddingModel(fbank, x_.prepareWeightsInput(weights));
    } catch (const std::exception& error) {
      x_.logger_.debug(std::string("Embedding warmup skipped due to error: ") + error.what());
    }
  }

  void receive(SegmentationChunk chunk) {
    const int64_t frames = chunk.speakerWeights.size();
    // A window with no frames is skipped before it takes an FBANK slot.
    if (frames == 0) return;
    const double windowSeconds = x_.config_.segmentation.windowDurationSeconds;
    // When no frame duration is given, the window length is divided by the frame count. For
    // example, 10 s over 500 frames gives 0.02 s.
    const double frameDuration =
        chunk.frameDuration > 0 ? chunk.frameDuration : windowSeconds / static_cast<double>(frames);
    // A non-finite offset is replaced by windowDurationSeconds × chunkIndex. For example, index 3
    // with 10 s windows gives 30 s.
    const double windowStart = std::isfinite(chunk.chunkOffsetSeconds)
                                   ? chunk.chunkOffsetSeconds
                                   : windowSeconds * static_cast<double>(chunk.chunkIndex);
    // Kept in doubles until clamped into the recording, so no time can
    // overflow the conversion to a sample index.
    const double position = std::round(windowStart * static_cast<double>(x_.config_.segmentation.sampleRate));
    // The start is clamped into [0, totalSamples] and NaN becomes 0. For example, 30 s at 16000 Hz
    // is 480000, which clamps to 400000 in a 400000-sample recording; the length is then 0 and the
    // window is skipped.
    const auto start = static_cast<int64_t>(
        std::max(0.0, std::min(static_cast<double>(totalSamples_), std::isnan(position) ? 0.0 : position)));
    // Near the end, the window may be shorter than windowSamples_; pooledFbankInput zero-pads the
    // rest.
    const int64_t end = std::min(totalSamples_, start + windowSamples_);
    const int64_t length = end - start;
    if (length <= 0) return;

    const auto prepareStart = Clock::now();
    // The slot number is the window's position in the current batch, so each position reuses the
    // same pooled array across batches.
    fbankInputs_.push_back(pooledFbankInput(static_cast<int64_t>(fbankInputs_.size()), start, length));
    fbankMilliseconds_ += millisecondsSince(prepareStart);
    ++fbankWindows_;
    fbankInfos_.push_back({chunk.chunkIndex, windowStart, frameDuration, std::move(chunk.speakerWeights)});
    // A full batch runs immediately; run() handles any remainder.
    if (static_cast<int64_t>(fbankInputs_.size()) == fbankBatch_) processFbankBatch();
  }

  // The FBANK input of batch slot `slot`, filled with `length` samples from
  // `start` and zeros after them. Each slot keeps one pooled array for the
  // run: its previous window's features were computed and used before the
  // slot is filled again. The samples go straight from the source into the
  // array when its rows are dense, else through the window buffer.
  ml::MultiArray pooledFbankInput(int64_t slot, int64_t start, int64_t length) {
    const ml::MultiArray input = x_.memoryOptimizer_->getPooledBuffer(
        "offline_embedding_fbank_input_" + std::to_string(slot), x_.fbankInputShape_, ml::DataType::float32);
    // Copies no more than the array holds, the model's sample count and the samples left in the
    // window.
    const int64_t count = std::min({input.count(), x_.audioSampleCount_, length});
    if (input.isContiguous()) {
      float* data = input.data<float>();
      source_.copySamples(data, start, count);
      std::fill(data + count, data + input.count(), 0.0f);
      return input;
    }
    // The window buffer is allocated only the first time a non-contiguous array is met.
    if (audio_.empty()) audio_.resize(static_cast<std::size_t>(windowSamples_));
    std::fill(audio_.begin(), audio_.end(), 0.0f);
    source_.copySamples(audio_.data(), start, count);
    input.fill(0.0);
    x_.copyIntoInput(input, audio_.data(), count);
    return input;
  }

  void processFbankBatch() {
    const auto start = Clock::now();
    const std::vector<ml::MultiArray> features = x_.runFbankBatch(fbankInputs_);
    fbankMilliseconds_ += millisecondsSince(start);
    ++fbankBatches_;
    // Features are paired with windows by position, so any count mismatch is fatal.
    if (features.size() != fbankInfos_.size()) {
      throw OfflineDiarizationError::processingFailed("FBANK batch produced mismatched output count (" +
                                                      std::to_string(features.size()) + " vs " +
                                                      std::to_string(fbankInfos_.size()) + ")");
    }
    for (std::size_t k = 0; k < features.size(); ++k) processChunk(fbankInfos_[k], features[k]);
    // The cache never spans two FBANK batches.
    cache_.clear();
    // Cleared only after every window is processed, so the pooled slots are free for the next
    // batch.
    fbankInputs_.clear();
    fbankInfos_.clear();
  }

  void processChunk(const OfflineChunkBatchInfo& info, const ml::MultiArray& fbankFeatures) {
    const FrameRows& weights = info.speakerWeights;
    const int64_t frames = weights.size();
    const int64_t speakers = weights.width();
    if (frames == 0 || speakers == 0) return;
    // The minimum clean activity, in summed frame weight. For example, 0.5 s at 0.02 s per frame
    // gives ceil(25) = 25. It is never below 1, and it is 1 when the frame duration is unknown.
    const float minFrames =
        info.frameDuration > 0
            ? static_cast<float>(std::max(1.0, std::ceil(x_.config_.embedding.minSegmentDurationSeconds /
                                                         info.frameDuration)))
            : 1.0f;
    const bool excludeOverlap = x_.config_.embedding.excludeOverlap;

    // One speaker's weights over all frames is a row of the transpose.
    const ml::MultiArray transposed = x_.memoryOptimizer_->getPooledBuffer(
        "offline_embedding_transposed_" + std::to_string(speakers) + "_" + std::to_string(frames),
        {speakers, frames}, ml::DataType::float32);
    float* speakerRows = transposed.data<float>();
    // Indexing uses the array's row stride, so padded rows in the pooled buffer are handled.
    const int64_t rowStride = transposed.strides()[0];
    overlap_.assign(static_cast<std::size_t>(frames), 0);
    for (int64_t f = 0; f < frames; ++f) {
      const auto row = weights[f];
      int64_t active = 0;
      for (int64_t s = 0; s < speakers; ++s) {
        speakerRows[s * rowStride + f] = row[s];
        // A frame counts as overlap only when excludeOverlap is set and at least two slots exceed
        // activityThreshold.
        if (row[s] > activityThreshold) ++active;
      }
      overlap_[f] = excludeOverlap && active >= 2;
    }
    // Counts every slot examined, including the ones dropped below.
    maskEvaluations_ += speakers;

    for (int64_t j = 0; j < speakers; ++j) {
      const auto maskStart = Clock::now();
      const std::span<const float> mask(speakerRows + j * rowStride, static_cast<std::size_t>(frames));
      const float rawSum = sum(mask);
      // A slot whose weights sum to zero or less produces no embedding.
      if (rawSum <= 0) {
        dropSpeaker(maskStart);
        continue;
      }
      cleanMask_.assign(mask.begin(), mask.end());
      if (excludeOverlap) {
        for (int64_t f = 0; f < frames; ++f) {
          if (overlap_[f]) cleanMask_[f] = 0;
        }
      }
      const float cleanSum = sum(cleanMask_);
      // The bar scales with window length through minimumCleanActivity × frames. Below it the slot
      // is dropped, even if its raw mask is active.
      if (cleanSum < minimumCleanActivity * static_cast<float>(frames)) {
        dropSpeaker(maskStart);
        continue;
      }
      std::vector<float> chosen;
      float chosenSum = 0;
      // The clean mask is used when it reaches minFrames. Otherwise the raw mask, with overlapped
      // frames included, is used and counted as a fallback.
      if (cleanSum >= minFrames) {
        chosen = cleanMask_;
        chosenSum = cleanSum;
      } else {
        chosen.assign(mask.begin(), mask.end());
        chosenSum = rawSum;
        ++fallbackMasks_;
      }
      if (chosenSum <= 0) {
        dropSpeaker(maskStart);
        continue;
      }
      maskMilliseconds_ += millisecondsSince(maskStart);

      const auto resampleStart = Clock::now();
      // A mask already on the weight grid is used as it is.
      std::vector<float> interpolated;
      // Masks are interpolated to the embedding model's weight length only when the lengths
      // differ.
      if (frames != x_.weightFrameCount_) {
        interpolated = WeightInterpolation::InterpolationCoefficients(frames, x_.weightFrameCount_).interpolate(chosen);
      }
      const std::span<const float> resampled = frames == x_.weightFrameCount_ ? std::span<const float>(chosen)
                                                                              : std::span<const float>(interpolated);
      const float resampledSum = sum(resampled);
      resampleMilliseconds_ += millisecondsSince(resampleStart);
      // An interpolated mask can sum to zero even when the source mask did not. Such a slot is
      // counted as empty and skipped.
      if (resampledSum <= 0) {
        ++emptyMasks_;
        continue;
      }

      std::vector<float> embedding;
      // The embedding is reused only when the skip strategy is set and this slot has a cached mask
      // close enough to the current one.
      if (auto reused = reusableEmbedding(j, chosen)) {
        embedding = std::move(*reused);
        ++skippedEmbeddings_;
      } else {
        const auto embeddingStart = Clock::now();
        embedding = x_.runEmbeddingModel(fbankFeatures, x_.prepareWeightsInput(resampled));
        embeddingMilliseconds_ += millisecondsSince(embeddingStart);
        // Caches only when a skip threshold is configured. The frame-grid mask is stored, so
        // similarity is measured on the same grid.
        if (skipThreshold_) cache_[j] = {chosen, embedding};
      }

      int64_t startFrame = 0;
      int64_t endFrame = 0;
      // Start and end are the first and last frames of the chosen mask above activityThreshold;
      // when no frame is above it, both stay 0. If only frames 1, 2 and 4 pass, startFrame is 1
      // and endFrame is 4.
      const auto first = std::find_if(chosen.begin(), chosen.end(), [](float w) { return w > activityThreshold; });
      if (first != chosen.end()) {
        startFrame = first - chosen.begin();
        const auto last = std::find_if(chosen.rbegin(), chosen.rend(), [](float w) { return w > activityThreshold; });
        endFrame = static_cast<int64_t>(chosen.rend() - last) - 1;
      }
      endFrame = std::max(endFrame, startFrame);
      ++masksGenerated_;
      activeFrameSum_ += chosenSum;

      OfflineEmbeddingPending record;
      record.chunkIndex = info.chunkIndex;
      record.speakerIndex = j;
      record.startFrame = startFrame;
      record.endFrame = endFrame;
      // End times are exclusive because of the +1. For example, offset 30 s, 0.02 s frames and
      // frames 1 to 4 give 30.02 s to 30.10 s.
      record.startTime = info.chunkOffsetSeconds + info.frameDuration * static_cast<double>(startFrame);
      record.endTime = info.chunkOffsetSeconds + info.frameDuration * static_cast<double>(endFrame + 1);
      record.frameWeights = std::move(chosen);
      // The embedding is copied into the PLDA batch before being moved into the record, because
      // both need it.
      embeddings_.push_back(embedding);
      record.embedding256 = std::move(embedding);
      pending_.push_back(std::move(record));
      if (static_cast<int64_t>(embeddings_.size()) == embeddingBatch_) flushEmbeddings();
    }
  }

  void dropSpeaker(Clock::time_point maskStart) {
    maskMilliseconds_ += millisecondsSince(maskStart);
    ++emptyMasks_;
  }

  // The cached embedding of slot j when the skip strategy allows reusing it
  // for `mask`.
  std::optional<std::vector<float>> reusableEmbedding(int64_t j, const std::vector<float>& mask) const {
    if (!skipThreshold_) return std::nullopt;
    const auto cached = cache_.find(j);
    if (cached == cache_.end()) return std::nullopt;
    const float threshold = *skipThreshold_;
    const std::vector<float>& previous = cached->second.mask;
    if (!mask.empty() && mask.size() == previous.size()) {
      float dot = 0;
      float a = 0;
      float b = 0;
      for (std::size_t f = 0; f < mask.size(); ++f) {
        dot += mask[f] * previous[f];
        a += mask[f] * mask[f];
        b += previous[f] * previous[f];
      }
      const float norms = std::sqrt(a) * std::sqrt(b);
      if (norms > 0) {
        if (dot / norms >= threshold) return cached->second.embedding;
        return std::nullopt;
      }
    }
    if (threshold <= 0) return cached->second.embedding;
    return std::nullopt;
  }

  // Projects the whole batch through PLDA. Each rho row is matched to the pending record at the
  // same position.
  void flushEmbeddings() {
    const auto start = Clock::now();
    const auto rho = x_.pldaTransform_.transform(embeddings_, cancellation_);
    pldaMilliseconds_ += millisecondsSince(start);
    if (rho.size() != pending_.size()) {
      throw OfflineDiarizationError::processingFailed("PldaRho batch size mismatch (expected " +
                                                      std::to_string(pending_.size()) + ", got " +
                                                      std::to_string(rho.size()) + ")");
    }
    // Results keep the order in which the masks were produced.
    for (std::size_t i = 0; i < pending_.size(); ++i) {
      OfflineEmbeddingPending& p = pending_[i];
      results_.push_back({p.chunkIndex, p.speakerIndex, p.startFrame, p.endFrame, std::move(p.frameWeights),
                          p.startTime, p.endTime, std::move(p.embedding256), rho[i]});
    }
    ++pldaBatches_;
    embeddings_.clear();
    pending_.clear();
  }

  void logSummary() const {
    const AppLogger& logger = x_.logger_;
    if (masksGenerated_ == 0) {
      logger.debug("Embedding extractor produced no valid speaker masks");
    } else {
      logger.debug("Embedding masks generated: " + std::to_string(results_.size()) + " (meanActiveFrames=" +
                   fixedText(activeFrameSum_ / static_cast<double>(masksGenerated_), 2) +
                   ", fallbackMasks=" + std::to_string(fallbackMasks_) + ", emptyMasks=" +
                   std::to_string(emptyMasks_) + ")");
    }
    // The timing line is skipped when no window or mask was processed at all.
    if (fbankWindows_ == 0 && maskEvaluations_ == 0 && results_.empty()) return;
    // Averages treat a zero count as 0 rather than dividing by zero.
    const auto per = [](double total, int64_t count) {
      return fixedText(count == 0 ? 0.0 : total / static_cast<double>(count), 3);
    };
    std::string line = "Embedding timings: fbankTotal=" + fixedText(fbankMilliseconds_, 2) + "ms (perWindow=" +
                       per(fbankMilliseconds_, fbankWindows_) + "ms), maskPrepTotal=" +
                       fixedText(maskMilliseconds_, 2) + "ms (perEval=" + per(maskMilliseconds_, maskEvaluations_) +
                       "ms), resampleTotal=" + fixedText(resampleMilliseconds_, 2) + "ms (perValid=" +
                       per(resampleMilliseconds_, masksGenerated_) + "ms), embeddingTotal=" +
                       fixedText(embeddingMilliseconds_, 2) + "ms (perValid=" +
                       per(embeddingMilliseconds_, masksGenerated_) + "ms), pldaTotal=" +
                       fixedText(pldaMilliseconds_, 2) + "ms (perValid=" + per(pldaMilliseconds_, masksGenerated_) +
                       "ms), batches(fbank=" + std::to_string(fbankBatches_) + ", plda=" +
                       std::to_string(pldaBatches_) + ")";
    if (skippedEmbeddings_ > 0) {
      line += ", skipped=" + std::to_string(skippedEmbeddings_) + "/" + std::to_string(masksGenerated_);
    }
    logger.debug(line);
    emitProfileLog(line, profilingLogger());
  }

  // A reference to the extractor: the Run must not outlive it, nor the source or token below.
  const OfflineEmbeddingExtractor& x_;
  const AudioSampleSource& source_;
  const platform::CancellationToken& cancellation_;
  const int64_t embeddingBatch_;
  const int64_t fbankBatch_;
  const int64_t windowSamples_;
  const int64_t totalSamples_;
  // When unset, nothing is cached and reusableEmbedding never reuses.
  const std::optional<float> skipThreshold_;

  std::vector<float> audio_;  // the window buffer, for FBANK inputs with padded rows
  std::vector<ml::MultiArray> fbankInputs_;
  std::vector<OfflineChunkBatchInfo> fbankInfos_;
  std::vector<std::vector<float>> embeddings_;
  std::vector<OfflineEmbeddingPending> pending_;
  std::vector<TimedEmbedding> results_;
  // Keyed by local speaker slot. It is cleared after each FBANK batch, so reuse happens only
  // between windows in the same batch.
  std::map<int64_t, CachedSpeakerEmbedding> cache_;
  std::vector<char> overlap_;
  std::vector<float> cleanMask_;

  int64_t fbankWindows_ = 0;
  int64_t fbankBatches_ = 0;
  int64_t maskEvaluations_ = 0;
  int64_t masksGenerated_ = 0;
  int64_t fallbackMasks_ = 0;
  int64_t emptyMasks_ = 0;
  int64_t skippedEmbeddings_ = 0;
  int64_t pldaBatches_ = 0;
  double activeFrameSum_ = 0;
  double fbankMilliseconds_ = 0;
  double maskMilliseconds_ = 0;
  double resampleMilliseconds_ = 0;
  double embeddingMilliseconds_ = 0;
  double pldaMilliseconds_ = 0;
};

// On any failure, the stream is terminated so that a producer yielding into it stops queueing; the
// error is then rethrown.
std::vector<TimedEmbedding> OfflineEmbeddingExtractor::extractEmbeddings(
    const AudioSampleSource& audioSource, const SegmentationChunkStream& segmentationStream,
    const platform::CancellationToken& cancellation) const {
  try {
    Run run(*this, audioSource, cancellation);
    return run.run(segmentationStream);
  } catch (...) {
    segmentationStream.terminate();
    throw;
  }
}

// Replays a finished SegmentationOutput through the streaming path on the caller's thread. Chunks
// without weights are skipped, and missing offsets fall back to windowDurationSeconds × index.
std::vector<TimedEmbedding> OfflineEmbeddingExtractor::extractEmbeddings(
    const std::vector<float>& audio, const SegmentationOutput& segmentation,
    const platform::CancellationToken& cancellation) const {
  const ArrayAudioSampleSource source(audio);
  const SegmentationChunkStream stream;
  const double windowSeconds = config_.segmentation.windowDurationSeconds;
  for (int64_t i = 0; i < segmentation.numChunks; ++i) {
    const auto index = static_cast<std::size_t>(i);
    if (index >= segmentation.speakerWeights.size() || segmentation.speakerWeights[index].empty()) continue;
    SegmentationChunk chunk;
    chunk.chunkIndex = i;
    chunk.chunkOffsetSeconds =
        index < segmentation.chunkOffsets.size() ? segmentation.chunkOffsets[index] : windowSeconds * static_cast<double>(i);
    chunk.frameDuration = segmentation.frameDuration;
    if (index < segmentation.logProbs.size()) chunk.logProbs = segmentation.logProbs[index];
    chunk.speakerWeights = segmentation.speakerWeights[index];
    (void)stream.yield(std::move(chunk));
  }
  // Every chunk is queued and the stream finished before extraction starts, so next() ends after
  // the last chunk instead of waiting.
  stream.finish();
  return extractEmbeddings(source, stream, cancellation);
}

}  // namespace tessaro
