#pragma once
// The inputs of the Unified encoder, prediction network and joint decision
// as the runtime takes them: providers of exactly the named features.

#include "platform/ml/FeatureProvider.h"
#include "platform/ml/MultiArray.h"

namespace tessaro::UnifiedFeatureProviders {

// "mel", "mel_length".
platform::ml::DictionaryFeatureProvider encoder(platform::ml::MultiArray mel, platform::ml::MultiArray melLength);
// "targets", "target_length", "h_in", "c_in".
platform::ml::DictionaryFeatureProvider decoder(platform::ml::MultiArray targets, platform::ml::MultiArray targetLength,
                                                platform::ml::MultiArray hIn, platform::ml::MultiArray cIn);
// "encoder_step", "decoder_step".
platform::ml::DictionaryFeatureProvider jointDecision(platform::ml::MultiArray encoderStep,
                                                      platform::ml::MultiArray decoderStep);

}  // namespace tessaro::UnifiedFeatureProviders
