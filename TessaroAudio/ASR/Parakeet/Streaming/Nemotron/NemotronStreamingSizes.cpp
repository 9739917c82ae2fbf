/*
 * Checks the sizes a Nemotron streaming model declares before any buffer is built from them, and
 * reports the first bad one through refuse under the key it names. The order is deliberate: each
 * overflow check comes after the signs of its operands are known, and every bounded array check
 * multiplies only values that productFits has already accepted.
 */
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronStreamingSizes.h"

#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronMetadataValues.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronStreamingConfig.h"

#include <string>

namespace tessaro {

void NemotronStreamingSizes::validate() const {
  namespace values = NemotronMetadataValues;
  using values::productFits;
  using values::refuse;
  constexpr std::int64_t melHopSamples = NemotronStreamingConfig::melHopSamples;
  if (chunkMelFrames < 1) refuse("chunk_mel_frames", std::to_string(chunkMelFrames) + " is below 1");
  // The chunk's audio length in samples is its mel frames times the fixed hop, so this product
  // must fit before it is used in a bound.
  if (!productFits({chunkMelFrames, melHopSamples})) refuse("chunk_mel_frames", "sample count overflows");
  if (preEncodeCache < 0) refuse("pre_encode_cache", std::to_string(preEncodeCache) + " is negative");
  // Because the pre-encode cache is already known to be at least 0, this check also refuses a
  // negative total.
  if (totalMelFrames < preEncodeCache)
    refuse("total_mel_frames", std::to_string(totalMelFrames) + " is below the pre-encode cache of " +
                                   std::to_string(preEncodeCache));
  if (melFeatures < 1) refuse("mel_features", std::to_string(melFeatures) + " is below 1");
  if (!productFits({melFeatures, totalMelFrames})) refuse("total_mel_frames", "element count overflows");
  // The chunk's encoder input holds one frame more than the chunk. For example, 56 frames with 128
  // features give 128 × 57 = 7296 elements.
  if (!productFits({melFeatures, chunkMelFrames + 1})) refuse("chunk_mel_frames", "element count overflows");
  // An absent encoderDim skips both this check and its array bound below.
  if (encoderDim && *encoderDim < 1) refuse("encoder_dim", std::to_string(*encoderDim) + " is below 1");
  if (decoderHidden < 1) refuse("decoder_hidden", std::to_string(decoderHidden) + " is below 1");
  if (decoderLayers < 1) refuse("decoder_layers", std::to_string(decoderLayers) + " is below 1");
  if (!productFits({decoderLayers, decoderHidden})) refuse("decoder_hidden", "element count overflows");
  values::checkShape(cacheChannelShape, "cache_channel_shape");
  values::checkShape(cacheTimeShape, "cache_time_shape");
  // This cap runs after the overflow checks, so a huge mel count is reported as an overflow first.
  constexpr std::int64_t maxMelFeatures = NemotronStreamingConfig::maxMelFeatures;
  if (melFeatures > maxMelFeatures)
    refuse("mel_features", std::to_string(melFeatures) + " is more than the " + std::to_string(maxMelFeatures) +
                               " frequency bins of the mel front end");
  const auto bounded = [](const char* key, const char* array, std::int64_t elements) {
    values::checkArray(key, array, elements, NemotronStreamingConfig::maxArrayElements);
  };
  // Every product below has already passed productFits, so these multiplications cannot wrap.
  bounded("chunk_mel_frames", "the chunk's audio", chunkMelFrames * melHopSamples);
  bounded("total_mel_frames", "the encoder input", melFeatures * totalMelFrames);
  bounded("chunk_mel_frames", "the chunk's encoder input", melFeatures * (chunkMelFrames + 1));
  if (encoderDim) bounded("encoder_dim", "the encoder step", *encoderDim);
  bounded("decoder_hidden", "the prediction-network state", decoderLayers * decoderHidden);
  // checkShape has already run on both shapes, so elementCount only counts shapes that have passed
  // it.
  bounded("cache_channel_shape", "the channel cache", values::elementCount(cacheChannelShape));
  bounded("cache_time_shape", "the time cache", values::elementCount(cacheTimeShape));
}

}  // namespace tessaro
