#pragma once
// The LS-EEND model's input provider, which also owns the arrays the model
// writes into: "probs" lands in outputProbs and every "…_new" state output
// in the very array that feeds the matching state input, so the state
// advances in place and nothing is copied between chunks.
//
// No lock of its own: the feature provider that owns it serialises access.

#include "TessaroAudio/Diarizer/LS-EEND/LSEENDMetadata.h"
#include "TessaroAudio/Diarizer/LS-EEND/LSEENDState.h"
#include "platform/ml/FeatureProvider.h"
#include "platform/ml/ModelConfiguration.h"
#include "platform/ml/MultiArray.h"

#include <functional>
#include <optional>
#include <span>

namespace tessaro {

class LSEENDInput final : public platform::ml::FeatureProvider {
public:
  // Takes `state` over, or makes a fresh one. Throws as LSEENDState does.
  explicit LSEENDInput(const LSEENDMetadata& metadata, std::optional<LSEENDState> state = std::nullopt);
  LSEENDInput(const LSEENDInput&) = delete;
  LSEENDInput& operator=(const LSEENDInput&) = delete;

  const LSEENDState& state() const { return state_; }
  // Replacing or changing the state re-installs the output backings.
  void setState(LSEENDState state);
  void modifyState(const std::function<void(LSEENDState&)>& change);
  // Gives the state away (the input then needs setState before its next use).
  LSEENDState takeState() { return std::move(state_); }

  const platform::ml::MultiArray& melFeatures() const { return melFeatures_; }    // [1, melFrames, nMels]
  const platform::ml::MultiArray& decoderMask() const { return decoderMask_; }    // [1, chunkSize]
  const platform::ml::MultiArray& outputProbs() const { return outputProbs_; }    // [1, chunkSize, maxSpeakers]
  // Another array for "probs" (of the same shape), for callers that lay out
  // the output themselves.
  void setOutputProbs(platform::ml::MultiArray probs);
  const platform::ml::PredictionOptions& predictionOptions() const { return predictionOptions_; }

  // Leading output frames of the current chunk that are discarded.
  int64_t warmupFrames = 0;

  std::set<std::string> featureNames() const override;
  std::optional<platform::ml::FeatureValue> featureValue(std::string_view name) const override;

  // Copies the decoder mask, then the mel frames, into the input arrays and
  // sets warmupFrames (default: the mask's zeros). Each buffer's count must
  // equal its array's, else LSEENDError::invalidInputSize
  // ("Input size mismatch: new=… expected=…"), the mask having been copied
  // when only the mel buffer is wrong.
  void loadInputs(std::span<const float> melFeatures, std::span<const float> decoderMask,
                  std::optional<int64_t> warmupFrames = std::nullopt);
  void resetState() const { state_.reset(); }

private:
  void refreshOutputBackings();

  LSEENDState state_;
  platform::ml::MultiArray melFeatures_;
  platform::ml::MultiArray decoderMask_;
  platform::ml::MultiArray outputProbs_;
  platform::ml::PredictionOptions predictionOptions_;
};

// Copies `values` (logical row-major order) into `array` through its strides.
// Throws LSEENDError::invalidInputSize when the counts differ.
void copyIntoArray(std::span<const float> values, const platform::ml::MultiArray& array);

}  // namespace tessaro
