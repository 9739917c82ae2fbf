#pragma once
// Fixed-seed random weights for the generated benchmark models.

#include "LegacyGgmlWriter.h"

#include <cmath>
#include <cstdint>

namespace tolvane::tools {

// splitmix64: a generator whose sequence is fixed by its definition (the
// standard library's distributions differ between implementations).
class WeightSource {
public:
  explicit WeightSource(uint64_t seed) : state_(seed) {}

  // Fills a weight tensor at the scale of trained weights: uniform with
  // variance 1 / fan-in, the fan-in being every dimension but the last
  // (ne[0] of a matrix, kernel width x input channels of a convolution).
  void fill(LegacyTensor& tensor) {
    const double fanIn = static_cast<double>(tensor.data.size()) / tensor.shape.back();
    const double limit = std::sqrt(3.0 / fanIn);
    for (float& weight : tensor.data) {
      weight = static_cast<float>((2.0 * unit() - 1.0) * limit);
    }
  }

private:
  // Uniform in [0, 1).
  double unit() {
    state_ += 0x9e3779b97f4a7c15ull;
    uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * 0x1.0p-53;
  }

  uint64_t state_;
};

}  // namespace tolvane::tools
