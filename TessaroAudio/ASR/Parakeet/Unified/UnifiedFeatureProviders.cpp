/*
 * Builds the input providers of the three Unified models, each a dictionary keyed by the feature
 * names its model reads, with the arrays taken by value and moved in. UnifiedRnntDecoder later
 * replaces h_in, c_in and decoder_step on these providers by the same names, so the keys must
 * match there.
 */
#include "TessaroAudio/ASR/Parakeet/Unified/UnifiedFeatureProviders.h"

namespace tessaro::UnifiedFeatureProviders {

namespace ml = platform::ml;

ml::DictionaryFeatureProvider encoder(ml::MultiArray mel, ml::MultiArray melLength) {
  return {{"mel", std::move(mel)}, {"mel_length", std::move(melLength)}};
}

ml::DictionaryFeatureProvider decoder(ml::MultiArray targets, ml::MultiArray targetLength, ml::MultiArray hIn,
                                      ml::MultiArray cIn) {
  return {{"targets", std::move(targets)},
          {"target_length", std::move(targetLength)},
          {"h_in", std::move(hIn)},
          {"c_in", std::move(cIn)}};
}

ml::DictionaryFeatureProvider jointDecision(ml::MultiArray encoderStep, ml::MultiArray decoderStep) {
  return {{"encoder_step", std::move(encoderStep)}, {"decoder_step", std::move(decoderStep)}};
}

}  // namespace tessaro::UnifiedFeatureProviders
