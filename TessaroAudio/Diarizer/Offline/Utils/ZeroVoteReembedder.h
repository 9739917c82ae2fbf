#pragma once
// Frames that count one speaker but received no cluster vote: finds runs of
// them, and picks the centroid nearest to a fresh embedding of such a run.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace tessaro {

struct ZeroVoteReembedder {
  struct Assignment {
    int64_t clusterIndex = 0;
    // The cosine to every centroid, in centroid order.
    std::vector<double> cosineSimilarities;
    bool operator==(const Assignment&) const = default;
  };

  // Half-open frame ranges [first, end) of consecutive frames whose speaker
  // count is exactly 1 and whose activation sums (row-major, `clusterCount`
  // per frame) are all exactly 0, lasting at least `minDurationSeconds`.
  // Walks as many frames as both inputs hold; none for a frame duration that
  // is not above 0.
  static std::vector<std::pair<int64_t, int64_t>> detectRuns(const std::vector<int64_t>& speakerCountPerFrame,
                                                             const std::vector<double>& activationSums,
                                                             int64_t clusterCount, double frameDuration,
                                                             double minDurationSeconds);

  // The centroid of largest cosine (the first on ties) with all cosines;
  // nothing for an empty or non-finite embedding, no centroids, a centroid of
  // another length, or a cosine that is not finite (a zero norm).
  static std::optional<Assignment> assignment(const std::vector<double>& embedding,
                                              const std::vector<std::vector<double>>& centroids);
};

}  // namespace tessaro
