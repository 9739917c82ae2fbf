/*
 * Builds and runs the two-model embedding path for one span of audio. The constructor checks the
 * FBANK and embedding models' named inputs and outputs once. It resolves their input shapes,
 * sample count, frame count and batch limit into fields that the prepare helpers later read.
 * embedSpan reads up to one window of samples into a zero-padded buffer, packs it into an aligned
 * array and runs FBANK through the batch path. It then builds a leading-ones weight mask sized to
 * the span and runs the embedding model. Every runtime mismatch becomes
 * OfflineDiarizationError::processingFailed.
 */
#include "TessaroAudio/Diarizer/Offline/Extraction/OfflineEmbeddingExtractor.h"

#include "TessaroAudio/Diarizer/Offline/Core/OfflineDiarizationError.h"
#include "TessaroAudio/Shared/DoubleText.h"
#include "TessaroAudio/Shared/ZeroCopyDiarizerFeatureProvider.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace tessaro {

namespace ml = platform::ml;

namespace {

// Joins extents with "×" for log text, e.g. [1, 1, 160000] gives "1×1×160000"; an empty shape
// gives "".
std::string joinedShape(const std::vector<int64_t>& shape) {
  std::string text;
  for (std::size_t i = 0; i < shape.size(); ++i) text += (i == 0 ? "" : "×") + std::to_string(shape[i]);
  return text;
}

}  // namespace

// Writes the first `count` values of `source` into `array` in logical
// row-major order, innermost row by innermost row, so padded rows of an
// aligned array are honoured.
void OfflineEmbeddingExtractor::copyIntoInput(const ml::MultiArray& array, const float* source, int64_t count) {
  // Writes go to the aligned array's own buffer, so the caller's const handle still sees the
  // copied samples.
  float* data = array.data<float>();
  if (array.isContiguous()) {
    std::copy_n(source, count, data);
    return;
  }
  // Because `first` starts at 0 and steps by a full row, each copy stays inside one innermost row,
  // and storageOffset maps that row's logical start into storage.
  const int64_t inner = array.shape().back();
  for (int64_t first = 0; first < count; first += inner) {
    const int64_t n = std::min(inner, count - first);
    std::copy_n(source + first, n, data + array.storageOffset(first));
  }
}

namespace {

// Indexes past the fallback's end reuse its last entry, e.g. fallback [1, 589] at index 3 gives
// 589; an empty fallback gives 1.
int64_t fallbackValue(const std::vector<int64_t>& fallback, std::size_t i) {
  if (fallback.empty()) return 1;
  return i < fallback.size() ? fallback[i] : fallback.back();
}

// Replaces zero or negative (flexible) extents with 1, so every returned shape can be allocated.
std::vector<int64_t> raisedToOne(std::vector<int64_t> shape) {
  for (auto& extent : shape) extent = std::max<int64_t>(1, extent);
  return shape;
}

}  // namespace

OfflineEmbeddingExtractor::OfflineEmbeddingExtractor(std::shared_ptr<ml::Model> fbankModel,
                                                     std::shared_ptr<ml::Model> embeddingModel,
                                                     PLDATransform pldaTransform, OfflineDiarizerConfig config)
    : fbankModel_(std::move(fbankModel)),
      embeddingModel_(std::move(embeddingModel)),
      pldaTransform_(std::move(pldaTransform)),
      config_(std::move(config)),
      logger_("OfflineEmbedding"),
      memoryOptimizer_(std::make_shared<ANEMemoryOptimizer>()) {
  // Must run before windowSamples below, whose value sizes the audio input and its fallback shape.
  config_.requireRepresentableWindow();
  // Logs and throws, so each check below stops construction and later lines only see descriptions
  // that passed.
  const auto fail = [this](const std::string& message) {
    logger_.error(message);
    throw OfflineDiarizationError::processingFailed(message);
  };
  const ml::ModelDescription& fbank = fbankModel_->modelDescription();
  const ml::ModelDescription& embedding = embeddingModel_->modelDescription();

  const ml::FeatureDescription* audio = fbank.input(fbankInputName);
  if (audio == nullptr || !audio->multiArrayConstraint) {
    fail("FBANK model is missing `audio` multiarray input; required for offline pipeline");
  }
  const ml::MultiArrayConstraint* audioConstraint = &*audio->multiArrayConstraint;
  const int64_t window = windowSamples();
  // The model's count is capped at one window and kept at least 1, e.g. constraint [1, 80000] with
  // a 160000-sample window gives 80000; without a usable shape the window itself is used.
  audioSampleCount_ = std::max<int64_t>(1, std::min(resolveElementCount(audioConstraint, window), window));
  // The fallback has at least rank 3, all ones, with the sample count last; it only fills extents
  // the constraint leaves unknown.
  std::vector<int64_t> fbankFallback(static_cast<std::size_t>(std::max<int64_t>(3, dimensionHint(audioConstraint))), 1);
  fbankFallback.back() = audioSampleCount_;
  fbankInputShape_ = sanitizedShape(audioConstraint, fbankFallback);

  const ml::FeatureDescription* fbankOutput = fbank.output(fbankOutputName);
  if (fbankOutput == nullptr || fbankOutput->type != ml::FeatureType::multiArray) {
    fail("FBANK model missing `fbank_features` multiarray output");
  }
  const ml::FeatureDescription* features = embedding.input(fbankFeatureName);
  if (features == nullptr || features->type != ml::FeatureType::multiArray) {
    fail("Embedding model missing `fbank_features` multiarray input");
  }
  const ml::FeatureDescription* weights = embedding.input(weightInputName);
  if (weights == nullptr || !weights->multiArrayConstraint) fail("Embedding model missing `weights` multiarray input");
  const ml::MultiArrayConstraint* weightsConstraint = &*weights->multiArrayConstraint;
  // Unlike the audio count this has no upper cap; an unresolvable constraint gives
  // defaultWeightFrameCount.
  weightFrameCount_ = std::max<int64_t>(1, resolveElementCount(weightsConstraint, defaultWeightFrameCount));
  std::vector<int64_t> weightFallback(static_cast<std::size_t>(std::max<int64_t>(2, dimensionHint(weightsConstraint))),
                                      1);
  weightFallback.back() = weightFrameCount_;
  weightInputShape_ = sanitizedShape(weightsConstraint, weightFallback);

  // Clamps the configured batch size into [1, 32], e.g. 0 gives 1 and 64 gives 32.
  modelBatchLimit_ = std::min<int64_t>(32, std::max<int64_t>(1, config_.embedding.batchSize));
  // Only presence is checked here; runEmbeddingModel throws if a prediction lacks this multi-array
  // output.
  if (embedding.output(embeddingOutputName) == nullptr) fail("Embedding model missing `embedding` multiarray output");

  logger_.debug(std::string("Offline embedding configured with FBANK input ") + fbankInputName + "[" +
                joinedShape(fbankInputShape_) + "] → " + fbankOutputName + "; embedding consumes " +
                fbankFeatureName + " + " + weightInputName + "[" + joinedShape(weightInputShape_) +
                "] (frames=" + std::to_string(weightFrameCount_) + "), maxBatch=" + std::to_string(modelBatchLimit_) +
                ", output=" + embeddingOutputName);
}

int64_t OfflineEmbeddingExtractor::windowSamples() const { return config_.samplesPerWindow(); }

// Takes the last extent if positive, else the one before it when the rank is at least 3, else the
// fallback, e.g. [1, 160000] gives 160000, [1, 589, 0] gives 589 and [1, 0] gives the fallback.
int64_t OfflineEmbeddingExtractor::resolveElementCount(const ml::MultiArrayConstraint* constraint, int64_t fallback) {
  if (constraint == nullptr || constraint->shape.empty()) return fallback;
  const auto& shape = constraint->shape;
  if (shape.back() >= 1) return shape.back();
  // Only behind a leading batch dimension can the dimension before the last
  // hold the count; in [1, 0] the 1 is the batch.
  if (shape.size() >= 3 && shape[shape.size() - 2] >= 1) return shape[shape.size() - 2];
  return fallback;
}

// Rank is taken from the first enumerated shape, then the fixed shape, then the number of size
// ranges; 0 when none is known.
int64_t OfflineEmbeddingExtractor::dimensionHint(const ml::MultiArrayConstraint* constraint) {
  if (constraint == nullptr) return 0;
  const auto& enumerated = constraint->shapeConstraint.enumeratedShapes;
  if (!enumerated.empty() && !enumerated.front().empty()) return static_cast<int64_t>(enumerated.front().size());
  if (!constraint->shape.empty()) return static_cast<int64_t>(constraint->shape.size());
  return static_cast<int64_t>(constraint->shapeConstraint.sizeRanges.size());
}

// Prefers the first enumerated shape, then the fixed shape, then each range's lower bound, filling
// every unknown extent from the fallback at the same index.
std::vector<int64_t> OfflineEmbeddingExtractor::sanitizedShape(const ml::MultiArrayConstraint* constraint,
                                                               const std::vector<int64_t>& fallback) {
  if (constraint == nullptr) return raisedToOne(fallback);
  const auto& enumerated = constraint->shapeConstraint.enumeratedShapes;
  if (!enumerated.empty() && !enumerated.front().empty()) return sanitizedShape(enumerated.front(), fallback);
  if (!constraint->shape.empty()) return sanitizedShape(constraint->shape, fallback);
  const auto& ranges = constraint->shapeConstraint.sizeRanges;
  if (ranges.empty()) return raisedToOne(fallback);
  std::vector<int64_t> shape(ranges.size());
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    const int64_t lower = ranges[i].lowerBound;
    // A lower bound below 1 marks a flexible dimension, e.g. bounds (1, 0, 0) with fallback [1, 1,
    // 589] give [1, 1, 589].
    shape[i] = std::max<int64_t>(1, lower < 1 ? fallbackValue(fallback, i) : lower);
  }
  return shape;
}

std::vector<int64_t> OfflineEmbeddingExtractor::sanitizedShape(const std::vector<int64_t>& shape,
                                                               const std::vector<int64_t>& fallback) {
  if (shape.empty()) return raisedToOne(fallback);
  std::vector<int64_t> result(shape.size());
  for (std::size_t i = 0; i < shape.size(); ++i) {
    // e.g. shape [1, -1] with fallback [1, 589] gives [1, 589]; known positive extents are kept
    // even where they differ from the fallback.
    result[i] = shape[i] >= 1 ? shape[i] : std::max<int64_t>(1, fallbackValue(fallback, i));
  }
  return result;
}

ml::MultiArray OfflineEmbeddingExtractor::prepareFbankInput(const float* chunk, int64_t length) const {
  const ml::MultiArray array = memoryOptimizer_->createAlignedArray(fbankInputShape_, ml::DataType::float32);
  // Copies no more than the array holds, the resolved sample count or the given length; a negative
  // length copies nothing.
  copyIntoInput(array, chunk, std::max<int64_t>(0, std::min({array.count(), audioSampleCount_, length})));
  return array;
}

ml::MultiArray OfflineEmbeddingExtractor::prepareWeightsInput(std::span<const float> weights) const {
  const ml::MultiArray array = memoryOptimizer_->createAlignedArray(weightInputShape_, ml::DataType::float32);
  // A mask shorter than the frame count fills only its own length of the array.
  copyIntoInput(array, weights.data(),
              std::min({array.count(), weightFrameCount_, static_cast<int64_t>(weights.size())}));
  return array;
}

// Sends all arrays in one prediction call, each wrapped in a provider keyed by the FBANK input
// name, and returns features in input order.
std::vector<ml::MultiArray> OfflineEmbeddingExtractor::runFbankBatch(const std::vector<ml::MultiArray>& audioArrays) const {
  if (audioArrays.empty()) return {};
  std::vector<std::shared_ptr<const ml::FeatureProvider>> providers;
  providers.reserve(audioArrays.size());
  for (const auto& array : audioArrays) {
    providers.push_back(std::make_shared<ZeroCopyDiarizerFeatureProvider>(
        ZeroCopyDiarizerFeatureProvider::Features{{fbankInputName, ml::FeatureValue(array)}}));
  }
  const auto results = fbankModel_->predictions(ml::ArrayBatchProvider(std::move(providers)));
  // A count mismatch would misalign features with their inputs, so it is rejected before any
  // output is read.
  if (results.size() != audioArrays.size()) {
    throw OfflineDiarizationError::processingFailed("FBANK batch produced " + std::to_string(results.size()) +
                                                    " outputs for " + std::to_string(audioArrays.size()) + " inputs");
  }
  std::vector<ml::MultiArray> features;
  features.reserve(results.size());
  for (std::size_t i = 0; i < results.size(); ++i) {
    auto array = results[i].multiArray(fbankOutputName);
    if (!array) {
      throw OfflineDiarizationError::processingFailed(std::string("FBANK model missing ") + fbankOutputName +
                                                      " output at batch index " + std::to_string(i));
    }
    features.push_back(std::move(*array));
  }
  return features;
}

ml::MultiArray OfflineEmbeddingExtractor::runFbankModel(const ml::MultiArray& audioArray) const {
  // A single-item batch; the batch path already guarantees one result per input.
  auto features = runFbankBatch({audioArray});
  if (features.empty()) throw OfflineDiarizationError::processingFailed("FBANK model produced no output");
  return std::move(features.front());
}

std::vector<float> OfflineEmbeddingExtractor::runEmbeddingModel(const ml::MultiArray& fbankFeatures,
                                                                const ml::MultiArray& weightsArray) const {
  // Both inputs are keyed by the names the constructor checked.
  const ZeroCopyDiarizerFeatureProvider inputs(
      {{fbankFeatureName, ml::FeatureValue(fbankFeatures)}, {weightInputName, ml::FeatureValue(weightsArray)}});
  const auto output = embeddingModel_->prediction(inputs);
  const auto embedding = output.multiArray(embeddingOutputName);
  if (!embedding) {
    throw OfflineDiarizationError::processingFailed(std::string("Embedding model missing ") + embeddingOutputName +
                                                    " output");
  }
  // Through the array's element type and strides, in logical order.
  return embedding->floatValues();
}

std::vector<float> OfflineEmbeddingExtractor::embedSpan(const AudioSampleSource& audioSource, double startSeconds,
                                                        double endSeconds) const {
  // Times are converted to sample positions at the configured segmentation rate.
  const auto rate = static_cast<double>(config_.segmentation.sampleRate);
  const int64_t window = windowSamples();
  const auto total = static_cast<double>(audioSource.sampleCount());
  // Positions stay doubles until they are known to lie inside the source, so
  // huge or non-finite times never reach an integer conversion.
  const double start = std::max(0.0, std::round(startSeconds * rate));
  const double end = std::min(total, std::round(endSeconds * rate));
  // Spans longer than one window keep only their first window of samples.
  const double span = std::min(end - start, static_cast<double>(window));
  // The negated comparison also rejects a NaN span. An empty or reversed span, or a start at or
  // past the source's end, all give span below 1.
  if (!std::isfinite(startSeconds) || !std::isfinite(endSeconds) || !(span >= 1)) {
    throw OfflineDiarizationError::processingFailed("embedSpan: empty span [" + doubleText(startSeconds) + "s, " +
                                                    doubleText(endSeconds) + "s)");
  }
  // Conversions happen only here, after the check bounds start inside the source and length to at
  // most one window.
  const auto length = static_cast<int64_t>(span);
  // The buffer is always a full window of zeros, so samples after the span stay silent.
  std::vector<float> buffer(static_cast<std::size_t>(window), 0.0f);
  audioSource.copySamples(buffer.data(), static_cast<int64_t>(start), length);
  const ml::MultiArray fbank = runFbankModel(prepareFbankInput(buffer.data(), length));

  std::vector<float> weights(static_cast<std::size_t>(weightFrameCount_), 0.0f);
  // Frames active in proportion to the span's share of the window, e.g. 40000 samples of a
  // 160000-sample window with 589 frames gives round(147.25) = 147.
  const double share = std::round(static_cast<double>(length) / static_cast<double>(window) *
                                  static_cast<double>(weightFrameCount_));
  // Clamped to [1, weightFrameCount_], so even a one-sample span marks one frame active.
  const auto active = static_cast<int64_t>(std::max(1.0, std::min(static_cast<double>(weightFrameCount_), share)));
  std::fill_n(weights.begin(), active, 1.0f);
  return runEmbeddingModel(fbank, prepareWeightsInput(weights));
}

}  // namespace tessaro
