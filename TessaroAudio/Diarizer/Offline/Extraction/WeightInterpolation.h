#pragma once
// Linear resampling of per-frame speaker masks from the segmentation frame
// grid to the embedding model's weight grid, half-sample centred.

#include <cstdint>
#include <span>
#include <vector>

namespace tessaro::WeightInterpolation {

struct InterpolationCoefficients {
  // Both lengths at least 1 (the caller's obligation). Single precision
  // throughout: output i reads input position (i + 0.5) / scale − 0.5,
  // clamped to 0…inputLength − 1, scale = outputLength / inputLength.
  InterpolationCoefficients(int64_t inputLength, int64_t outputLength);

  // outputLength values from `values`; an input that does not reach
  // maxIndex (an empty one among them) gives an empty result.
  std::vector<float> interpolate(std::span<const float> values) const;

  std::vector<int64_t> lowerIndices;
  std::vector<int64_t> upperIndices;
  std::vector<float> lowerWeights;
  std::vector<float> upperWeights;
  int64_t maxIndex = 0;
  int64_t outputLength = 0;
};

}  // namespace tessaro::WeightInterpolation
