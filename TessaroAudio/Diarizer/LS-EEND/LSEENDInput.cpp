/*
 * Builds the model's input provider around one state and three aligned arrays, and keeps the
 * prediction options' output backings naming whichever probs array and state arrays are currently
 * held. loadInputs is how chunk data gets in: it copies flat row-major buffers into the possibly
 * strided arrays through copyIntoArray, which checks the count before writing anything.
 */
#include "TessaroAudio/Diarizer/LS-EEND/LSEENDInput.h"

#include "TessaroAudio/Diarizer/LS-EEND/LSEENDError.h"
#include "TessaroAudio/Shared/ANEMemoryUtils.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace tessaro {

namespace {

namespace ml = platform::ml;

// Moves the state out of the caller's optional when one is given, leaving that optional holding a
// moved-from state; otherwise it builds a fresh state, which validates the metadata and starts
// zeroed.
LSEENDState stateOrFresh(const LSEENDMetadata& metadata, std::optional<LSEENDState>& state) {
  if (state) return std::move(*state);
  return LSEENDState(metadata);
}

}  // namespace

void copyIntoArray(std::span<const float> values, const ml::MultiArray& array) {
  if (static_cast<int64_t>(values.size()) != array.count())
    throw LSEENDError::invalidInputSize("Input size mismatch: new=" + std::to_string(values.size()) +
                                        " expected=" + std::to_string(array.count()));
  // An empty span passes the count check only for a zero-element array, and returning here keeps
  // shape.back() and the division below from running on it.
  if (values.empty()) return;
  const auto& shape = array.shape();
  const auto& strides = array.strides();
  // Treats the array as rows of its innermost dimension: shape [1, 5, 80] gives inner 80 and rows
  // 5, and each source row is 80 consecutive floats.
  const int64_t inner = shape.back();
  const int64_t rows = array.count() / inner;
  float* base = array.data<float>();
  for (int64_t row = 0; row < rows; ++row) {
    // The storage offset of the row's first element, from its outer indices.
    int64_t offset = 0;
    int64_t rest = row;
    // Peels the outer indices off row from the last outer dimension to the first: for shape [1, 5,
    // 80] and row 3, d=1 gives index 3 % 5 = 3 and rest 0, then d=0 gives index 0, so offset is 3
    // × strides[1].
    for (std::size_t d = shape.size() - 1; d-- > 0;) {
      offset += (rest % shape[d]) * strides[d];
      rest /= shape[d];
    }
    const float* source = values.data() + row * inner;
    // A contiguous innermost dimension takes one memcpy per row; otherwise each element goes to
    // its own strided slot.
    if (strides.back() == 1) {
      std::memcpy(base + offset, source, static_cast<std::size_t>(inner) * sizeof(float));
    } else {
      for (int64_t i = 0; i < inner; ++i) base[offset + i * strides.back()] = source[i];
    }
  }
}

// The backings are installed only after every array exists, because they refer to outputProbs_ and
// to the state's arrays.
LSEENDInput::LSEENDInput(const LSEENDMetadata& metadata, std::optional<LSEENDState> state)
    : state_(stateOrFresh(metadata, state)),
      melFeatures_(ANEMemoryUtils::createAlignedArray({1, metadata.melFrames(), metadata.nMels},
                                                      ml::DataType::float32, true)),
      decoderMask_(ANEMemoryUtils::createAlignedArray({1, metadata.chunkSize}, ml::DataType::float32, true)),
      outputProbs_(ANEMemoryUtils::createAlignedArray({1, metadata.chunkSize, metadata.maxSpeakers},
                                                      ml::DataType::float32, false)) {
  refreshOutputBackings();
}

// Each of these setters re-runs refreshOutputBackings so the backings always name the arrays held
// now rather than the ones they replaced.
void LSEENDInput::setState(LSEENDState state) {
  state_ = std::move(state);
  refreshOutputBackings();
}

void LSEENDInput::modifyState(const std::function<void(LSEENDState&)>& change) {
  change(state_);
  refreshOutputBackings();
}

void LSEENDInput::setOutputProbs(ml::MultiArray probs) {
  outputProbs_ = std::move(probs);
  refreshOutputBackings();
}

// The six state outputs pair with the six state inputs in featureValue. A state array that is
// renamed or added needs an entry here, in featureValue and in featureNames.
void LSEENDInput::refreshOutputBackings() {
  predictionOptions_.outputBackings = {
      {"probs", outputProbs_},
      {"enc_kv_new", state_.encRetKv},
      {"enc_scale_new", state_.encRetScale},
      {"enc_conv_cache_new", state_.encConvCache},
      {"cnn_window_new", state_.cnnWindow},
      {"dec_kv_new", state_.decRetKv},
      {"dec_scale_new", state_.decRetScale},
  };
}

std::set<std::string> LSEENDInput::featureNames() const {
  return {"features", "enc_kv", "enc_scale", "enc_conv_cache", "cnn_window", "dec_kv", "dec_scale", "valid_mask"};
}

// An unknown name yields nullopt rather than an error.
std::optional<ml::FeatureValue> LSEENDInput::featureValue(std::string_view name) const {
  if (name == "features") return ml::FeatureValue(melFeatures_);
  if (name == "enc_kv") return ml::FeatureValue(state_.encRetKv);
  if (name == "enc_scale") return ml::FeatureValue(state_.encRetScale);
  if (name == "enc_conv_cache") return ml::FeatureValue(state_.encConvCache);
  if (name == "cnn_window") return ml::FeatureValue(state_.cnnWindow);
  if (name == "dec_kv") return ml::FeatureValue(state_.decRetKv);
  if (name == "dec_scale") return ml::FeatureValue(state_.decRetScale);
  if (name == "valid_mask") return ml::FeatureValue(decoderMask_);
  return std::nullopt;
}

void LSEENDInput::loadInputs(std::span<const float> melFeatures, std::span<const float> decoderMask,
                             std::optional<int64_t> warmup) {
  copyIntoArray(decoderMask, decoderMask_);
  copyIntoArray(melFeatures, melFeatures_);
  // Without an explicit count, the warm-up is the number of exact 0.0 entries anywhere in the
  // mask. A mask of 2 zeros followed by 10 ones gives warmupFrames 2.
  warmupFrames = warmup ? *warmup : std::count(decoderMask.begin(), decoderMask.end(), 0.0f);
}

}  // namespace tessaro
