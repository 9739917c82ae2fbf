#pragma once
// The plain reference of centroid linkage: at every step every centroid is
// recomputed from its leaves and the two active clusters whose centroids are
// closest merge. O(N^3 D); for tests and the benchmark's peer only.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace tessaro::testing {

struct ReferenceMerge {
  std::vector<int64_t> left;   // leaves of one merged cluster, ascending
  std::vector<int64_t> right;  // leaves of the other
  double height;
};

// `data`: n rows of d doubles, row-major.
inline std::vector<ReferenceMerge> bruteForceCentroidLinkage(const std::vector<double>& data, int64_t n, int64_t d) {
  std::vector<std::vector<int64_t>> clusters;
  for (int64_t i = 0; i < n; ++i) clusters.push_back({i});
  std::vector<ReferenceMerge> merges;
  std::vector<double> centroids;
  while (clusters.size() > 1) {
    const size_t count = clusters.size();
    centroids.assign(count * d, 0.0);
    for (size_t c = 0; c < count; ++c) {
      for (int64_t leaf : clusters[c]) {
        for (int64_t k = 0; k < d; ++k) centroids[c * d + k] += data[leaf * d + k];
      }
      for (int64_t k = 0; k < d; ++k) centroids[c * d + k] /= static_cast<double>(clusters[c].size());
    }
    double best = std::numeric_limits<double>::infinity();
    size_t bestA = 0, bestB = 1;
    for (size_t a = 0; a < count; ++a) {
      for (size_t b = a + 1; b < count; ++b) {
        double sum = 0;
        for (int64_t k = 0; k < d; ++k) {
          const double delta = centroids[a * d + k] - centroids[b * d + k];
          sum += delta * delta;
        }
        if (sum < best) {
          best = sum;
          bestA = a;
          bestB = b;
        }
      }
    }
    ReferenceMerge merge{clusters[bestA], clusters[bestB], std::sqrt(best)};
    std::vector<int64_t> joined = clusters[bestA];
    joined.insert(joined.end(), clusters[bestB].begin(), clusters[bestB].end());
    std::sort(joined.begin(), joined.end());
    clusters.erase(clusters.begin() + static_cast<std::ptrdiff_t>(bestB));
    clusters[bestA] = joined;
    merges.push_back(std::move(merge));
  }
  return merges;
}

// n rows around `centers` seeded centres (spread 1, noise `noise`), row-major.
inline std::vector<double> clusteredRows(int64_t n, int64_t d, int centers, double noise, uint64_t seed) {
  std::mt19937_64 generator(seed);
  std::normal_distribution<double> normal(0.0, 1.0);
  std::vector<double> centerRows(static_cast<size_t>(centers) * d);
  for (double& value : centerRows) value = normal(generator);
  std::vector<double> rows(static_cast<size_t>(n) * d);
  for (int64_t i = 0; i < n; ++i) {
    const int64_t c = static_cast<int64_t>(generator() % static_cast<uint64_t>(centers));
    for (int64_t k = 0; k < d; ++k) rows[i * d + k] = centerRows[c * d + k] + noise * normal(generator);
  }
  return rows;
}

}  // namespace tessaro::testing
