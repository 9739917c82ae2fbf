#pragma once
// The vector operations the diarizers share.

#include <vector>

namespace tessaro {

struct VDSPOperations {
  // The vector divided by its Euclidean norm, the norm floored at 1e-12 (a
  // zero vector stays zero; a NaN norm gives NaN). Empty stays empty.
  static std::vector<float> l2Normalize(const std::vector<float>& vector);
  // log(sum(exp(v))), computed around the maximum; -inf for an empty vector.
  static float logSumExp(const std::vector<float>& vector);
};

}  // namespace tessaro
