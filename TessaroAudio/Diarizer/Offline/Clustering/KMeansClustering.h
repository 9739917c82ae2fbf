#pragma once
// Deterministic k-means over L2-normalised embeddings. Every random choice
// comes from a seeded 64-bit generator, so equal inputs and seeds give equal
// results on every run and machine.

#include <cstdint>
#include <optional>
#include <vector>

namespace tessaro {

struct KMeansClustering {
  // A 64-bit linear congruential generator: each draw advances the state
  // and returns it.
  class SeededRNG {
  public:
    explicit SeededRNG(uint64_t seed) : state_(seed) {}
    uint64_t next() {
      state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
      return state_;
    }
    // A draw in [0, bound) by multiply-and-reject (no modulo bias); bound > 0.
    uint64_t nextBelow(uint64_t bound);
    // Front-to-back Fisher-Yates.
    void shuffle(std::vector<int64_t>& values);

  private:
    uint64_t state_;
  };

  struct Result {
    // One label 0..k-1 per row.
    std::vector<int64_t> clusters;
    // k rows in the normalised space (the raw rows when every row is its own cluster).
    std::vector<std::vector<double>> centroids;
  };

  // Rows are read as their first D values, D being the length of row 0; a
  // shorter row counts as zero-padded. An absent seed means 0; a cap of 0 (or
  // below) returns the initial centroids with all labels 0. Thread-safe.
  static Result clusterWithCentroids(const std::vector<std::vector<double>>& embeddings, int64_t numClusters,
                                     int64_t maxIterations, std::optional<uint64_t> seed = std::nullopt);
  // The run with the least inertia among nInit starts seeded baseSeed,
  // baseSeed + 1, ... (the earliest wins ties).
  static Result clusterWithCentroidsNInit(const std::vector<std::vector<double>>& embeddings, int64_t numClusters,
                                          int64_t maxIterations, int64_t nInit, uint64_t baseSeed);
};

}  // namespace tessaro
