#pragma once
// Maps every (window, local speaker) embedding to a global cluster so that no
// two local speakers of one window share a cluster.

#include <cstdint>
#include <vector>

namespace tessaro {

struct ConstrainedClusterAssignment {
  // One score row per embedding (higher is better) and the window of each
  // row. Returns one cluster per row, or -2 for a row left without one
  // (including rows past the end of the shorter list). Thread-safe.
  static std::vector<int64_t> assign(const std::vector<std::vector<double>>& scores,
                                     const std::vector<int64_t>& chunkIndices);
};

}  // namespace tessaro
