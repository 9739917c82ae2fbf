#pragma once
// Zero-filled state arrays that cache-aware streaming encoders carry from
// chunk to chunk, and the renewed caches read back from an encoder's outputs.

#include "platform/ml/FeatureProvider.h"
#include "platform/ml/MultiArray.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tessaro::EncoderCacheManager {

struct CacheConfig {
  std::vector<std::int64_t> channelShape;
  std::vector<std::int64_t> timeShape;
  std::vector<std::int64_t> lenShape;
};

struct Caches {
  platform::ml::MultiArray channel;  // float32
  platform::ml::MultiArray time;     // float32
  platform::ml::MultiArray len;      // int32
};

struct ExtractedCaches {
  std::optional<platform::ml::MultiArray> channel;
  std::optional<platform::ml::MultiArray> time;
  std::optional<platform::ml::MultiArray> len;
};

// A new array of `shape` and `dataType` with every element 0. Throws
// platform::ml::MLError for a shape the runtime refuses.
platform::ml::MultiArray createZeroArray(const std::vector<std::int64_t>& shape, platform::ml::DataType dataType);

// A float channel cache, a float time cache and an int32 length cache, all zero.
Caches createInitialCaches(const CacheConfig& config);

// The multi-array outputs under the three names, each absent when missing or
// not an array.
ExtractedCaches extractCachesFromOutput(const platform::ml::FeatureProvider& output, std::string_view channelKey,
                                        std::string_view timeKey, std::string_view lenKey);

}  // namespace tessaro::EncoderCacheManager
