/*
 * Answers the joint network's two named inputs from the held arrays, and gives nothing for any
 * other name.
 */
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/Decoder/TdtJointInputProvider.h"

namespace tessaro {

std::optional<platform::ml::FeatureValue> ReusableJointInputProvider::featureValue(std::string_view name) const {
  if (name == "encoder_step") return platform::ml::FeatureValue(encoderStep_);
  if (name == "decoder_step") return platform::ml::FeatureValue(decoderStep_);
  return std::nullopt;
}

}  // namespace tessaro
