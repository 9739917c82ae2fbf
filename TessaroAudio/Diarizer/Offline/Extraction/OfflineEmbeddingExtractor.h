#pragma once
// Turns audio plus segmentation output into speaker embeddings: the FBANK
// model makes filter-bank features of one analysis window, the embedding
// model one embedding from those features and a per-frame speaker mask, and
// a PLDATransform projects the embeddings.
//
// An immutable value built per run; copies share the models and the memory
// optimizer, whose pooled mask buffers allow one extraction run at a time.
// Every operation blocks its caller.

#include "TessaroAudio/Diarizer/Offline/Core/OfflineDiarizerConfig.h"
#include "TessaroAudio/Diarizer/Offline/Core/SegmentationOutput.h"
#include "TessaroAudio/Diarizer/Offline/Core/TimedEmbedding.h"
#include "TessaroAudio/Diarizer/Offline/Extraction/PLDATransform.h"
#include "TessaroAudio/Diarizer/Offline/Extraction/SegmentationChunkStream.h"
#include "TessaroAudio/Shared/ANEMemoryOptimizer.h"
#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/Shared/AudioSampleSource.h"
#include "platform/core/Cancellation.h"
#include "platform/ml/Model.h"
#include "platform/ml/ModelDescription.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tessaro {

class OfflineEmbeddingExtractor {
public:
  static constexpr int64_t defaultWeightFrameCount = 589;
  // A weight counts as active when strictly above this.
  static constexpr float activityThreshold = 0.001f;
  // A speaker needs this share of the window's frames free of overlap.
  static constexpr float minimumCleanActivity = 0.2f;
  static constexpr int64_t fbankBatchCap = 32;

  static constexpr const char* fbankInputName = "audio";
  static constexpr const char* fbankOutputName = "fbank_features";
  static constexpr const char* fbankFeatureName = "fbank_features";
  static constexpr const char* weightInputName = "weights";
  static constexpr const char* embeddingOutputName = "embedding";

  // Checks both models' inputs and outputs and resolves the input shapes from
  // their constraints. A failed check logs its message at error level and
  // throws OfflineDiarizationError::processingFailed with it; a window that
  // is no usable sample count throws invalidConfiguration. No extractor
  // exists after a throw.
  OfflineEmbeddingExtractor(std::shared_ptr<platform::ml::Model> fbankModel,
                            std::shared_ptr<platform::ml::Model> embeddingModel, PLDATransform pldaTransform,
                            OfflineDiarizerConfig config);

  // One embedding for the span [startSeconds, endSeconds) of `audioSource`,
  // cut to one window and treated as active from the window's start. No PLDA
  // projection. Throws processingFailed "embedSpan: empty span [As, Bs)" for
  // a span of no samples (non-finite times among them); the runtime's errors
  // pass through.
  std::vector<float> embedSpan(const AudioSampleSource& audioSource, double startSeconds, double endSeconds) const;

  // The timed embeddings of every kept (window, local speaker) of the chunks
  // read from `segmentationStream` until it ends, in stream order and within
  // a window by local speaker. Checks `cancellation` before each chunk
  // (platform::CancellationError). On any failure the stream is terminated
  // (the producer's hand-overs then answer terminated) and the error passes
  // on; results gathered so far are dropped.
  std::vector<TimedEmbedding> extractEmbeddings(const AudioSampleSource& audioSource,
                                                const SegmentationChunkStream& segmentationStream,
                                                const platform::CancellationToken& cancellation = {}) const;
  // The same over samples at the configured rate and a finished segmentation.
  std::vector<TimedEmbedding> extractEmbeddings(const std::vector<float>& audio, const SegmentationOutput& segmentation,
                                                const platform::CancellationToken& cancellation = {}) const;

  const std::vector<int64_t>& fbankInputShape() const { return fbankInputShape_; }
  const std::vector<int64_t>& weightInputShape() const { return weightInputShape_; }
  int64_t audioSampleCount() const { return audioSampleCount_; }
  int64_t weightFrameCount() const { return weightFrameCount_; }
  int64_t modelBatchLimit() const { return modelBatchLimit_; }
  const OfflineDiarizerConfig& config() const { return config_; }
  const PLDATransform& pldaTransform() const { return pldaTransform_; }

  // Shape resolution from a model's multi-array constraint (null: none).
  static int64_t resolveElementCount(const platform::ml::MultiArrayConstraint* constraint, int64_t fallback);
  static int64_t dimensionHint(const platform::ml::MultiArrayConstraint* constraint);
  static std::vector<int64_t> sanitizedShape(const platform::ml::MultiArrayConstraint* constraint,
                                             const std::vector<int64_t>& fallback);
  static std::vector<int64_t> sanitizedShape(const std::vector<int64_t>& shape, const std::vector<int64_t>& fallback);

private:
  class Run;

  platform::ml::MultiArray prepareFbankInput(const float* chunk, int64_t length) const;
  std::vector<platform::ml::MultiArray> runFbankBatch(const std::vector<platform::ml::MultiArray>& audioArrays) const;
  platform::ml::MultiArray runFbankModel(const platform::ml::MultiArray& audioArray) const;
  platform::ml::MultiArray prepareWeightsInput(std::span<const float> weights) const;
  std::vector<float> runEmbeddingModel(const platform::ml::MultiArray& fbankFeatures,
                                       const platform::ml::MultiArray& weightsArray) const;
  int64_t windowSamples() const;
  static void copyIntoInput(const platform::ml::MultiArray& array, const float* source, int64_t count);

  std::shared_ptr<platform::ml::Model> fbankModel_;
  std::shared_ptr<platform::ml::Model> embeddingModel_;
  PLDATransform pldaTransform_;
  OfflineDiarizerConfig config_;
  AppLogger logger_;
  std::shared_ptr<ANEMemoryOptimizer> memoryOptimizer_;
  std::vector<int64_t> fbankInputShape_;
  std::vector<int64_t> weightInputShape_;
  int64_t audioSampleCount_ = 1;
  int64_t weightFrameCount_ = 1;
  int64_t modelBatchLimit_ = 1;
};

}  // namespace tessaro
