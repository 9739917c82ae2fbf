/*
 * Builds the zero-filled encoder cache arrays, with the channel and time caches as float32 and the
 * length cache as int32, and reads renewed caches back from a prediction's outputs.
 */
#include "TessaroAudio/ASR/Parakeet/Streaming/EncoderCacheManager.h"

#include "TessaroAudio/Shared/MultiArrayReset.h"

namespace tessaro::EncoderCacheManager {

namespace ml = platform::ml;

ml::MultiArray createZeroArray(const std::vector<std::int64_t>& shape, ml::DataType dataType) {
  ml::MultiArray array(shape, dataType);
  resetMultiArray(array, 0.0);
  return array;
}

Caches createInitialCaches(const CacheConfig& config) {
  return {createZeroArray(config.channelShape, ml::DataType::float32),
          createZeroArray(config.timeShape, ml::DataType::float32),
          createZeroArray(config.lenShape, ml::DataType::int32)};
}

ExtractedCaches extractCachesFromOutput(const ml::FeatureProvider& output, std::string_view channelKey,
                                        std::string_view timeKey, std::string_view lenKey) {
  // Each key is looked up on its own, so a missing output leaves only that entry empty and the
  // caller can keep its previous array for it.
  return {output.multiArray(channelKey), output.multiArray(timeKey), output.multiArray(lenKey)};
}

}  // namespace tessaro::EncoderCacheManager
