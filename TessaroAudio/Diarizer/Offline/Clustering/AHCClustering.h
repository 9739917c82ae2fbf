#pragma once
// First clustering pass of the offline diarizer: the embeddings are
// L2-normalised, merged bottom-up by centroid linkage and the dendrogram is
// cut at a distance threshold.

#include "TessaroAudio/Shared/AppLogger.h"

#include <cstdint>
#include <vector>

namespace tessaro {

class AHCClustering {
public:
  AHCClustering() : logger_("OfflineAHC") {}

  // One label per row, dense and numbered by first appearance. Never fails:
  // a failed linkage, or rows of another length than row 0, are logged and
  // answered with one cluster per row. A NaN threshold disables merging; one
  // outside [0, 2] is clamped. Thread-safe.
  std::vector<int64_t> cluster(const std::vector<std::vector<double>>& embeddingFeatures, double threshold) const;

  // The top-down cut of a dendrogram of `count` leaves (4 doubles per row,
  // count-1 rows): a node no higher than the threshold absorbs its subtree.
  static std::vector<int64_t> assignmentsFromDendrogram(const std::vector<double>& dendrogram, int64_t count,
                                                        double distanceThreshold);
  // Renumbers labels 0, 1, ... in order of first appearance.
  static std::vector<int64_t> remapClusterIds(const std::vector<int64_t>& labels);

private:
  double clampDistanceThreshold(double threshold) const;

  AppLogger logger_;
};

}  // namespace tessaro
