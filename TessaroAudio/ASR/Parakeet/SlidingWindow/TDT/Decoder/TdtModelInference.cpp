/*
 * Runs one joint-network step and turns its outputs into a TdtJointDecision, and copies the
 * prediction network's projection into the [1, H, 1] decoder-step layout the joint reads.
 * normalizeDecoderProjection fills the decoder-step buffer. runJointPrepared then copies one
 * encoder frame into the encoder buffer, binds the three output backings on the shared prediction
 * options, predicts, and passes the outputs to decodeJointOutputs. Missing outputs, wrong shapes,
 * wrong types and strides beyond int32 all throw ASRError::processingFailed.
 */
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/Decoder/TdtModelInference.h"

#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "TessaroAudio/Shared/ANEMemoryUtils.h"

#include <limits>
#include <string>

namespace tessaro {

namespace ml = platform::ml;

namespace {

// A missing output throws, with its name in the message.
ml::MultiArray requiredOutput(const ml::FeatureProvider& outputs, std::string_view name) {
  auto array = outputs.multiArray(name);
  if (!array) throw ASRError::processingFailed("Joint decision output missing " + std::string(name));
  return *array;
}

// For example, {1, 4, 1} becomes "1x4x1".
std::string dimensionsJoinedByX(const std::vector<int64_t>& shape) {
  std::string text;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    if (i > 0) text += "x";
    text += std::to_string(shape[i]);
  }
  return text;
}

// The whole array in storage order: a one-element or dense list output.
// Padded (non-contiguous) arrays are read element by element through their
// strides so that nothing outside the elements is read.
std::optional<std::vector<int64_t>> extractInt32Array(const ml::FeatureProvider& outputs, std::string_view key) {
  auto array = outputs.multiArray(key);
  if (!array) return std::nullopt;
  // A wrong element type throws with the type's raw number.
  if (array->dataType() != ml::DataType::int32)
    throw ASRError::processingFailed("Expected Int32 for " + std::string(key) + ", got " +
                                     std::to_string(ml::rawValue(array->dataType())));
  std::vector<int64_t> values(static_cast<std::size_t>(array->count()));
  if (array->isContiguous()) {
    const int32_t* data = array->data<int32_t>();
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = data[i];
  } else {
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<int64_t>(array->value(static_cast<int64_t>(i)));
  }
  return values;
}

// A contiguous array is copied as one run. Otherwise floatValues supplies the elements.
std::optional<std::vector<float>> extractFloat32Array(const ml::FeatureProvider& outputs, std::string_view key) {
  auto array = outputs.multiArray(key);
  if (!array) return std::nullopt;
  if (array->dataType() != ml::DataType::float32)
    throw ASRError::processingFailed("Expected Float32 for " + std::string(key) + ", got " +
                                     std::to_string(ml::rawValue(array->dataType())));
  if (array->isContiguous()) {
    const float* data = array->data<float>();
    return std::vector<float>(data, data + array->count());
  }
  return array->floatValues();
}

}  // namespace

// Each of the three required outputs must hold exactly one element, typed int32, float32 and
// int32.
TdtJointDecision TdtModelInference::decodeJointOutputs(const ml::FeatureProvider& outputs, bool needsTopK) {
  const ml::MultiArray tokenId = requiredOutput(outputs, "token_id");
  const ml::MultiArray tokenProb = requiredOutput(outputs, "token_prob");
  const ml::MultiArray duration = requiredOutput(outputs, "duration");
  if (tokenId.count() != 1 || tokenProb.count() != 1 || duration.count() != 1)
    throw ASRError::processingFailed("Joint decision returned unexpected tensor shapes");
  // Reading a one-element array through its type-checked accessor: an output
  // of another element type is a malformed model, not something to reinterpret.
  if (tokenId.dataType() != ml::DataType::int32 || duration.dataType() != ml::DataType::int32 ||
      tokenProb.dataType() != ml::DataType::float32)
    throw ASRError::processingFailed("Joint decision returned unexpected tensor types");

  TdtJointDecision decision;
  decision.tokenId = *tokenId.data<int32_t>();
  decision.probability = *tokenProb.data<float>();
  decision.durationIndex = *duration.data<int32_t>();
  // Top-K outputs are read only when the caller asks for them.
  if (!needsTopK) return decision;

  auto ids = extractInt32Array(outputs, "top_k_ids");
  auto logits = extractFloat32Array(outputs, "top_k_logits");
  // A model without top-K is accepted. Only one of the pair, or lists of different lengths,
  // throws.
  if (!ids && !logits) return decision;
  if (!ids || !logits)
    throw ASRError::processingFailed("Joint decision top-K outputs must be present as a pair (top_k_ids + top_k_logits)");
  if (ids->size() != logits->size())
    throw ASRError::processingFailed("Joint decision top-K length mismatch: " + std::to_string(ids->size()) +
                                     " vs " + std::to_string(logits->size()));
  decision.topKIds = std::move(ids);
  decision.topKLogits = std::move(logits);
  return decision;
}

TdtJointDecision TdtModelInference::runJointPrepared(
    const EncoderFrameView& encoderFrames, int64_t timeIndex, const ml::Model& model, float* encoderDestination,
    int64_t encoderDestinationStride, const ReusableJointInputProvider& inputProvider,
    const ml::MultiArray& tokenIdBacking, const ml::MultiArray& tokenProbBacking,
    const ml::MultiArray& durationBacking, bool needsTopK) const {
  // The frame must be in the encoder buffer before predicting, because the provider serves that
  // buffer as "encoder_step".
  encoderFrames.copyFrame(timeIndex, encoderDestination, encoderDestinationStride);
  // These backings replace the h_out and c_out backings a decoder step left on the shared options.
  predictionOptions_->outputBackings = {
      {"token_id", tokenIdBacking}, {"token_prob", tokenProbBacking}, {"duration", durationBacking}};
  const auto outputs = model.prediction(inputProvider, *predictionOptions_);
  return decodeJointOutputs(outputs, needsTopK);
}

ml::MultiArray TdtModelInference::normalizeDecoderProjection(const ml::MultiArray& projection,
                                                             const std::optional<ml::MultiArray>& destination) const {
  const auto& shape = projection.shape();
  const std::string shapeText = ml::MultiArray::describeShape(shape);
  if (shape.size() != 3) throw ASRError::processingFailed("Invalid decoder projection rank: " + shapeText);
  if (shape[0] != 1)
    throw ASRError::processingFailed("Unsupported decoder batch dimension: " + std::to_string(shape[0]));
  if (projection.dataType() != ml::DataType::float32)
    throw ASRError::processingFailed("Unsupported decoder projection type: " +
                                     std::string(ml::dataTypeName(projection.dataType())));
  std::size_t hiddenAxis;
  // [1, 1, H] puts hidden on axis 2 and [1, H, 1] puts it on axis 1. In each case the other axis
  // must be 1.
  if (shape[2] == decoderHiddenSize)
    hiddenAxis = 2;
  else if (shape[1] == decoderHiddenSize)
    hiddenAxis = 1;
  else
    throw ASRError::processingFailed("Decoder projection hidden size mismatch: " + shapeText);
  const std::size_t timeAxis = hiddenAxis == 2 ? 1 : 2;
  if (shape[timeAxis] != 1) throw ASRError::processingFailed("Decoder projection time axis must be 1: " + shapeText);

  ml::MultiArray target = [&] {
    // A given destination must be float32 [1, H, 1] or the call throws. Without one, a new array
    // is made through ANEMemoryUtils.
    if (destination) {
      if (destination->dataType() != ml::DataType::float32 ||
          destination->shape() != std::vector<int64_t>{1, decoderHiddenSize, 1})
        throw ASRError::processingFailed("Prepared decoder step shape mismatch: " +
                                         dimensionsJoinedByX(destination->shape()));
      return *destination;
    }
    return ANEMemoryUtils::createAlignedArray({1, decoderHiddenSize, 1}, ml::DataType::float32, true);
  }();

  const int64_t sourceStride = projection.strides()[hiddenAxis];
  const int64_t destinationStride = target.strides()[1];
  // Both strides are checked against the int32 maximum before any element is copied.
  constexpr int64_t limit = std::numeric_limits<int32_t>::max();
  if (destinationStride > limit) throw ASRError::processingFailed("Decoder destination stride exceeds supported range");
  if (sourceStride > limit) throw ASRError::processingFailed("Decoder projection stride exceeds supported range");
  const float* source = projection.data<float>();
  float* out = target.data<float>();
  // Reading through the source's stride on its hidden axis lets either layout land along the
  // destination's hidden axis.
  for (int64_t i = 0; i < decoderHiddenSize; ++i) out[i * destinationStride] = source[i * sourceStride];
  return target;
}

}  // namespace tessaro
