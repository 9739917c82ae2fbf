#pragma once
// The joint network's inputs at every decoding step: two buffers that the
// decoder refills in place, served as "encoder_step" and "decoder_step".

#include "platform/ml/FeatureProvider.h"

namespace tessaro {

class ReusableJointInputProvider final : public platform::ml::FeatureProvider {
public:
  ReusableJointInputProvider(platform::ml::MultiArray encoderStep, platform::ml::MultiArray decoderStep)
      : encoderStep_(std::move(encoderStep)), decoderStep_(std::move(decoderStep)) {}

  std::set<std::string> featureNames() const override { return {"encoder_step", "decoder_step"}; }
  // The buffer itself, not a copy; nothing for any other name.
  std::optional<platform::ml::FeatureValue> featureValue(std::string_view name) const override;

  const platform::ml::MultiArray& encoderStep() const { return encoderStep_; }
  const platform::ml::MultiArray& decoderStep() const { return decoderStep_; }

private:
  platform::ml::MultiArray encoderStep_;
  platform::ml::MultiArray decoderStep_;
};

}  // namespace tessaro
