/*
 * Runs Lloyd-style k-means. The rows are copied into a row-major Eigen matrix and unit-normalised,
 * and the initial centroids are the first k rows of a seeded shuffle. Each pass assigns rows to
 * the nearest centroid, then moves each centroid to its members' mean, until the labels repeat or
 * the pass cap is reached. The SeededRNG that shuffles also refills empty clusters, so the order
 * of draws shapes the result. The n-init variant normalises once, repeats runs with consecutive
 * seeds and keeps the one of least inertia.
 */
#include "TessaroAudio/Diarizer/Offline/Clustering/KMeansClustering.h"

#include "TessaroAudio/Shared/AppLogger.h"

#include <Eigen/Core>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>

namespace tessaro {

namespace {

using Matrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

// Starting value for the nearest-centroid search and the inertia penalty for a centroid of the
// wrong width.
constexpr double kGreatestFinite = std::numeric_limits<double>::max();
// From this pass index on, every further pass logs a slow-convergence warning.
constexpr int64_t kSlowConvergencePass = 81;

// A function-local static, so the logger is built once on first use even when called from several
// threads.
const AppLogger& logger() {
  static const AppLogger instance("KMeansClustering");
  return instance;
}

// The rows as an n × D matrix (short rows zero-padded), each row divided by
// its norm when that exceeds 1e-10.
Matrix normalizeEmbeddings(const std::vector<std::vector<double>>& embeddings, Eigen::Index dimension) {
  Matrix rows(static_cast<Eigen::Index>(embeddings.size()), dimension);
  for (size_t i = 0; i < embeddings.size(); ++i) {
    double* out = rows.row(static_cast<Eigen::Index>(i)).data();
    const auto count = std::min<Eigen::Index>(dimension, static_cast<Eigen::Index>(embeddings[i].size()));
    std::copy_n(embeddings[i].data(), count, out);
    std::fill(out + count, out + dimension, 0.0);
    const double norm = std::sqrt(rows.row(static_cast<Eigen::Index>(i)).squaredNorm());
    // The 1e-10 floor leaves near-zero rows unscaled instead of dividing by almost nothing.
    if (norm > 1e-10) rows.row(static_cast<Eigen::Index>(i)) /= norm;
  }
  return rows;
}

// Nearest centroid of every row by squared distance; the first on ties.
void assignToCentroids(const Matrix& rows, const Matrix& centroids, std::vector<int64_t>& labels) {
  for (Eigen::Index i = 0; i < rows.rows(); ++i) {
    double best = kGreatestFinite;
    int64_t label = 0;
    for (Eigen::Index c = 0; c < centroids.rows(); ++c) {
      const double distance = (rows.row(i) - centroids.row(c)).squaredNorm();
      if (distance < best) {
        best = distance;
        label = c;
      }
    }
    labels[static_cast<size_t>(i)] = label;
  }
}

// Each centroid becomes its members' mean; an empty cluster takes a random
// row, drawn in cluster order.
void updateCentroids(const Matrix& rows, const std::vector<int64_t>& labels, Matrix& centroids,
                     std::vector<int64_t>& counts, KMeansClustering::SeededRNG& rng) {
  centroids.setZero();
  std::fill(counts.begin(), counts.end(), 0);
  for (Eigen::Index i = 0; i < rows.rows(); ++i) {
    const int64_t label = labels[static_cast<size_t>(i)];
    centroids.row(label) += rows.row(i);
    ++counts[label];
  }
  for (Eigen::Index c = 0; c < centroids.rows(); ++c) {
    if (counts[c] > 0) {
      centroids.row(c) *= 1.0 / static_cast<double>(counts[c]);
    } else {
      // Each empty cluster takes one draw and may take a row that another centroid already sits
      // on.
      centroids.row(c) = rows.row(static_cast<Eigen::Index>(rng.nextBelow(static_cast<uint64_t>(rows.rows()))));
    }
  }
}

std::vector<std::vector<double>> toRows(const Matrix& matrix) {
  std::vector<std::vector<double>> rows(static_cast<size_t>(matrix.rows()));
  for (Eigen::Index r = 0; r < matrix.rows(); ++r) {
    rows[static_cast<size_t>(r)].assign(matrix.row(r).data(), matrix.row(r).data() + matrix.cols());
  }
  return rows;
}

double inertia(const Matrix& rows, const KMeansClustering::Result& run) {
  double total = 0;
  for (Eigen::Index j = 0; j < rows.rows(); ++j) {
    const int64_t label = run.clusters[static_cast<size_t>(j)];
    // A label outside the centroid list adds nothing. A centroid of the wrong width adds the
    // largest double, so that run never scores below the starting bestInertia and is never kept.
    if (label < 0 || label >= static_cast<int64_t>(run.centroids.size())) continue;
    const auto& centroid = run.centroids[static_cast<size_t>(label)];
    if (static_cast<Eigen::Index>(centroid.size()) != rows.cols()) {
      total += kGreatestFinite;
      continue;
    }
    total += (rows.row(j) - Eigen::Map<const Eigen::RowVectorXd>(centroid.data(), rows.cols())).squaredNorm();
  }
  return total;
}

// Steps 4 on of one run, over rows already normalised; 0 < k < n.
KMeansClustering::Result runFromNormalized(const Matrix& rows, int64_t k, int64_t maxIterations, uint64_t seed) {
  const auto n = static_cast<int64_t>(rows.rows());
  const Eigen::Index dimension = rows.cols();
  KMeansClustering::SeededRNG rng(seed);
  std::vector<int64_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  // The first k indices of the shuffled order are k distinct rows, which makes the seed centroids
  // distinct rows.
  rng.shuffle(order);
  Matrix centroids(k, dimension);
  for (int64_t c = 0; c < k; ++c) centroids.row(c) = rows.row(order[c]);

  std::vector<int64_t> previous(n, 0);
  // With no passes allowed, every label is 0 and the centroids are the seed rows.
  if (maxIterations <= 0) return {previous, toRows(centroids)};
  std::vector<int64_t> labels(n, 0);
  std::vector<int64_t> counts(k, 0);
  for (int64_t pass = 0;; ++pass) {
    assignToCentroids(rows, centroids, labels);
    // Labels are compared before the update, so the returned centroids are the ones that produced
    // these labels. On the first pass `previous` is all zeros, so an assignment that puts every
    // row in cluster 0 stops at once.
    if (labels == previous) return {labels, toRows(centroids)};
    updateCentroids(rows, labels, centroids, counts, rng);
    // pass is zero-based, so the first warning comes at pass index 81 and reads iteration 82.
    if (pass >= kSlowConvergencePass) {
      logger().warning("K-Means slow convergence at iteration " + std::to_string(pass + 1));
    }
    // pass + 1 counts finished passes. With cap 3, the run returns after the third update, and its
    // labels come from that pass's assignment, made before the centroids moved.
    if (pass + 1 == maxIterations) return {labels, toRows(centroids)};
    // Swapping reuses both buffers; `labels` is fully overwritten by the next assignment.
    previous.swap(labels);
  }
}

}  // namespace

uint64_t KMeansClustering::SeededRNG::nextBelow(uint64_t bound) {
  // Multiply-shift: the high 64 bits of draw × bound fall in [0, bound), and rejecting low halves
  // below 2^64 mod bound makes every value equally likely.
  unsigned __int128 product = static_cast<unsigned __int128>(next()) * bound;
  auto low = static_cast<uint64_t>(product);
  if (low < bound) {
    // (0 - bound) % bound is 2^64 mod bound in unsigned arithmetic; for bound 3 that is 1, so only
    // a low half of 0 is redrawn.
    const uint64_t threshold = (0 - bound) % bound;
    while (low < threshold) {
      product = static_cast<unsigned __int128>(next()) * bound;
      low = static_cast<uint64_t>(product);
    }
  }
  return static_cast<uint64_t>(product >> 64);
}

void KMeansClustering::SeededRNG::shuffle(std::vector<int64_t>& values) {
  size_t remaining = values.size();
  size_t i = 0;
  while (remaining > 1) {
    // j is an offset from i, so position i swaps with itself or a later position; n values take n
    // - 1 draws.
    const auto j = static_cast<size_t>(nextBelow(remaining));
    std::swap(values[i], values[i + j]);
    --remaining;
    ++i;
  }
}

KMeansClustering::Result KMeansClustering::clusterWithCentroids(const std::vector<std::vector<double>>& embeddings,
                                                                int64_t numClusters, int64_t maxIterations,
                                                                std::optional<uint64_t> seed) {
  const auto n = static_cast<int64_t>(embeddings.size());
  if (n == 0) return {};
  const auto dimension = static_cast<Eigen::Index>(embeddings[0].size());
  const int64_t k = std::min(n, numClusters);
  // Zero-width rows or a cluster count of 0 or below give every row label 0 and no centroids.
  if (dimension == 0 || k <= 0) return {std::vector<int64_t>(n, 0), {}};
  // Here each row is its own cluster and no random draw is made.
  if (numClusters >= n) {
    Result result{std::vector<int64_t>(n), embeddings};
    std::iota(result.clusters.begin(), result.clusters.end(), 0);
    return result;
  }

  return runFromNormalized(normalizeEmbeddings(embeddings, dimension), k, maxIterations, seed.value_or(0));
}

KMeansClustering::Result KMeansClustering::clusterWithCentroidsNInit(
    const std::vector<std::vector<double>>& embeddings, int64_t numClusters, int64_t maxIterations, int64_t nInit,
    uint64_t baseSeed) {
  const auto n = static_cast<int64_t>(embeddings.size());
  if (n == 0) return {};
  // A single start, or at least as many clusters as rows, comes down to one run seeded with
  // baseSeed.
  if (numClusters >= n || nInit < 2) return clusterWithCentroids(embeddings, numClusters, maxIterations, baseSeed);
  const Matrix rows = normalizeEmbeddings(embeddings, static_cast<Eigen::Index>(embeddings[0].size()));
  std::optional<Result> best;
  double bestInertia = kGreatestFinite;
  for (int64_t start = 0; start < nInit; ++start) {
    // Degenerate counts or widths go through clusterWithCentroids for its early returns; otherwise
    // each start reuses the one normalised matrix, and numClusters < n holds here.
    Result run = numClusters <= 0 || rows.cols() == 0
                     ? clusterWithCentroids(embeddings, numClusters, maxIterations, baseSeed + static_cast<uint64_t>(start))
                     : runFromNormalized(rows, numClusters, maxIterations, baseSeed + static_cast<uint64_t>(start));
    const double score = inertia(rows, run);
    if (score < bestInertia) {
      bestInertia = score;
      best = std::move(run);
    }
  }
  // best stays empty only when no run scored below the largest double, for example when NaN
  // entries make every inertia NaN; a single baseSeed run is then returned.
  return best ? std::move(*best) : clusterWithCentroids(embeddings, numClusters, maxIterations, baseSeed);
}

}  // namespace tessaro
