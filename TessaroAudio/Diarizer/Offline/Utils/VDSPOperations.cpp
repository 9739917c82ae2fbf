/*
 * Provides two float-vector helpers computed through Eigen views of std::vector data. l2Normalize
 * scales a vector to unit length with a floor on the norm, and logSumExp computes a log-sum-exp
 * that resists overflow.
 */
#include "TessaroAudio/Diarizer/Offline/Utils/VDSPOperations.h"

#include <Eigen/Core>

#include <cmath>
#include <limits>

namespace tessaro {

namespace {

// The view wraps the vector's buffer without copying, so it is only valid while the vector lives.
Eigen::Map<const Eigen::VectorXf> view(const std::vector<float>& vector) {
  return {vector.data(), static_cast<Eigen::Index>(vector.size())};
}

}  // namespace

std::vector<float> VDSPOperations::l2Normalize(const std::vector<float>& vector) {
  if (vector.empty()) return vector;
  const float norm = std::sqrt(view(vector).dot(view(vector)));
  // The floor keeps a zero vector from dividing by zero, so it comes back as zeros.
  const float divisor = norm <= 1e-12f ? 1e-12f : norm;
  std::vector<float> result(vector.size());
  Eigen::Map<Eigen::VectorXf>(result.data(), static_cast<Eigen::Index>(result.size())) =
      view(vector) * (1.0f / divisor);
  return result;
}

float VDSPOperations::logSumExp(const std::vector<float>& vector) {
  if (vector.empty()) return -std::numeric_limits<float>::infinity();
  float maximum = vector[0];
  for (float value : vector) {
    if (value > maximum) maximum = value;
  }
  // Subtracting the maximum keeps exp from overflowing. For example, {1000, 1000} gives 1000 + log
  // 2 instead of infinity.
  const float sum = (view(vector).array() - maximum).exp().sum();
  return maximum + std::log(sum);
}

}  // namespace tessaro
