#pragma once
// The bounds a validated Nemotron "metadata.json" promises, recomputed here
// on their own (not through the loader's checks) so the fuzz targets of the
// English and the multilingual reader can hold the loaders to them.

#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronStreamingConfig.h"

#include <cstdint>
#include <vector>

namespace tolvane::fuzz {

inline constexpr std::int64_t nemotronArrayLimit = tessaro::NemotronStreamingConfig::maxArrayElements;

// Whether an array of a × b elements fits the limit (an overflowing product does not).
inline bool withinArrayLimit(std::int64_t a, std::int64_t b) {
  std::int64_t product = 0;
  return !__builtin_mul_overflow(a, b, &product) && product <= nemotronArrayLimit;
}

// Whether a shape has no negative extent and its element count fits the limit.
inline bool shapeWithinArrayLimit(const std::vector<std::int64_t>& shape) {
  std::int64_t product = 1;
  for (std::int64_t extent : shape)
    if (extent < 0 || __builtin_mul_overflow(product, extent, &product)) return false;
  return product <= nemotronArrayLimit;
}

}  // namespace tolvane::fuzz
