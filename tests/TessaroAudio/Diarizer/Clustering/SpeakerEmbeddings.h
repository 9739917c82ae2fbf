#pragma once
// 256-value embeddings with known cosine distances, for speaker database tests.

#include <cmath>
#include <random>
#include <vector>

namespace tessaro::testing {

// The unit vector along one axis.
inline std::vector<float> axis(std::size_t index, std::size_t dimension = 256) {
  std::vector<float> v(dimension, 0.0f);
  v[index] = 1.0f;
  return v;
}

// cos(angle) · axis(0) + sin(angle) · axis(1): at cosine distance 1 − cos(angle) from axis(0).
inline std::vector<float> atCosine(float cosine, std::size_t dimension = 256) {
  std::vector<float> v(dimension, 0.0f);
  v[0] = cosine;
  v[1] = std::sqrt(1 - cosine * cosine);
  return v;
}

// A random unit direction from the generator.
inline std::vector<float> randomDirection(std::mt19937_64& generator, std::size_t dimension = 256) {
  std::normal_distribution<float> normal(0.0f, 1.0f);
  std::vector<float> v(dimension);
  float norm = 0;
  for (float& x : v) {
    x = normal(generator);
    norm += x * x;
  }
  for (float& x : v) x /= std::sqrt(norm);
  return v;
}

}  // namespace tessaro::testing
