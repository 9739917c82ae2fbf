/*
 * Precomputes once, for every output position, its two neighbouring input indices and their linear
 * weights, so interpolate is a two-read weighted sum per output. maxIndex holds the highest index
 * any output touches and serves as interpolate's bounds check.
 */
#include "TessaroAudio/Diarizer/Offline/Extraction/WeightInterpolation.h"

#include <algorithm>
#include <cmath>

namespace tessaro::WeightInterpolation {

InterpolationCoefficients::InterpolationCoefficients(int64_t inputLength, int64_t outputLength)
    : outputLength(std::max<int64_t>(outputLength, 0)) {
  const auto m = static_cast<std::size_t>(this->outputLength);
  lowerIndices.resize(m);
  upperIndices.resize(m);
  lowerWeights.resize(m);
  upperWeights.resize(m);
  // Example: input 4, output 8, scale 2. Output 1 reads x = 1.5 / 2 − 0.5 = 0.25: indices 0 and 1,
  // weights 0.75 and 0.25. Output 7 reads 3.25, clamped to 3.
  const float scale = static_cast<float>(outputLength) / static_cast<float>(inputLength);
  const float last = static_cast<float>(inputLength - 1);
  for (std::size_t i = 0; i < m; ++i) {
    float x = (static_cast<float>(i) + 0.5f) / scale - 0.5f;
    if (x > last) x = last;
    if (x <= 0) x = 0;
    const auto lower = static_cast<int64_t>(std::floor(x));
    // At the last input index, upper equals lower and carries weight 0.
    const int64_t upper = std::min(inputLength - 1, lower + 1);
    upperWeights[i] = x - static_cast<float>(lower);
    lowerWeights[i] = 1.0f - upperWeights[i];
    lowerIndices[i] = lower;
    upperIndices[i] = upper;
    maxIndex = std::max(maxIndex, upper);
  }
}

std::vector<float> InterpolationCoefficients::interpolate(std::span<const float> values) const {
  if (values.size() <= static_cast<std::size_t>(maxIndex)) return {};
  std::vector<float> result(static_cast<std::size_t>(outputLength));
  for (std::size_t i = 0; i < result.size(); ++i) {
    result[i] = values[lowerIndices[i]] * lowerWeights[i] + values[upperIndices[i]] * upperWeights[i];
  }
  return result;
}

}  // namespace tessaro::WeightInterpolation
