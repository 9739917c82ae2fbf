#pragma once
// The result of VBx clustering.

#include <cstdint>
#include <optional>
#include <vector>

namespace tessaro {

struct VBxOutput {
  // A cluster whose prior weight is at or below this counts as inactive.
  static constexpr double activeClusterEpsilon = 1e-7;

  // [embedding][cluster]: posterior responsibility of each cluster.
  std::vector<std::vector<double>> gamma;
  // Cluster prior weights.
  std::vector<double> pi;
  // VBx returns one list holding one label per embedding.
  std::vector<std::vector<int64_t>> hardClusters;
  // [cluster][dimension]; empty when the producer computes none.
  std::vector<std::vector<double>> centroids;
  int64_t numClusters = 0;
  // The ELBO after each iteration.
  std::vector<double> elbos;
  // The cluster count was changed to honour speaker-count constraints.
  bool wasAdjusted = false;
  // The count before that change.
  std::optional<int64_t> originalClusterCount;

  // numClusters when pi is empty, else the number of weights above
  // activeClusterEpsilon (NaN does not count).
  int64_t activeClusterCount() const;
  // The number of distinct clusters that win some non-empty gamma row (first
  // index on ties, NaN never wins); activeClusterCount() when there is none.
  int64_t assignedClusterCount() const;

  bool operator==(const VBxOutput&) const = default;
};

}  // namespace tessaro
