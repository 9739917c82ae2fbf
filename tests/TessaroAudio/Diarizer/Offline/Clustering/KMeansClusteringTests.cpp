/*
 * Tests pin KMeansClustering's seeded generator and its two entry points: clusterWithCentroids,
 * which takes rows, a cluster count, an iteration cap and a seed, and clusterWithCentroidsNInit,
 * which adds a number of starts. Local helpers build seeded Gaussian rows and recompute
 * unit-length rows and squared distances, so results can be checked by direct computation instead
 * of stored answers. The checks cover the order of the first centroids, degenerate inputs,
 * convergence to a fixed point, keeping the lowest-inertia start, and slow-convergence warnings
 * read back through a captured log sink.
 */
#include "TessaroAudio/Diarizer/Offline/Clustering/KMeansClustering.h"

#include "platform/log/SystemLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numeric>
#include <string>
#include <random>

namespace tessaro {
namespace {

using Rows = std::vector<std::vector<double>>;

// Row i is a noisy copy of centre i % centers, with noise of standard deviation 0.5; for example,
// 120 rows and 4 centres give 30 rows per centre. The same seed always gives the same rows,
// because the centres are drawn first and the rows after them, in a fixed order.
Rows seededRows(int n, int d, int centers, uint64_t seed) {
  std::mt19937_64 generator(seed);
  std::normal_distribution<double> normal(0.0, 1.0);
  Rows middle(centers, std::vector<double>(d));
  for (auto& row : middle)
    for (double& v : row) v = normal(generator);
  Rows rows(n, std::vector<double>(d));
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < d; ++k) rows[i][k] = middle[i % centers][k] + 0.5 * normal(generator);
  return rows;
}

// Scales a row to unit Euclidean length, and leaves a row whose norm is at most 1e-10 unchanged,
// so a zero row stays zero. The tests compare centroids against rows normalised this way.
std::vector<double> normalized(const std::vector<double>& row) {
  double sum = 0;
  for (double v : row) sum += v * v;
  std::vector<double> out = row;
  if (std::sqrt(sum) > 1e-10)
    for (double& v : out) v /= std::sqrt(sum);
  return out;
}

// Loops over the length of a only, so b must have at least as many entries.
double squaredDistance(const std::vector<double>& a, const std::vector<double>& b) {
  double sum = 0;
  for (size_t k = 0; k < a.size(); ++k) sum += (a[k] - b[k]) * (a[k] - b[k]);
  return sum;
}

// Pins the first three draws for seed 0 and the shuffle of 0..4 for seed 0, which the centroid
// test below relies on. It also checks that nextBelow stays under every bound from 1 (where only 0
// is allowed) up to a bound just above 2^63.
TEST(KMeansClusteringTest, GeneratorDrawsAndShuffle) {
  KMeansClustering::SeededRNG rng(0);
  EXPECT_EQ(rng.next(), 1442695040888963407ULL);
  EXPECT_EQ(rng.next(), 1876011003808476466ULL);
  EXPECT_EQ(rng.next(), 11166244414315200793ULL);
  KMeansClustering::SeededRNG shuffler(0);
  std::vector<int64_t> indices = {0, 1, 2, 3, 4};
  shuffler.shuffle(indices);
  EXPECT_EQ(indices, (std::vector<int64_t>{0, 1, 3, 2, 4}));
  KMeansClustering::SeededRNG bounded(7);
  for (uint64_t bound : {1ULL, 2ULL, 3ULL, 1000ULL, (1ULL << 63) + 5})
    for (int i = 0; i < 50; ++i) EXPECT_LT(bounded.nextBelow(bound), bound);
}

TEST(KMeansClusteringTest, InitialCentroidsComeFromTheShuffle) {
  // Seed 0 shuffles 0..4 to [0, 1, 3, 2, 4]: a cap of 0 returns rows 0 and 1, normalised.
  const Rows rows = {{3, 4}, {0, 2}, {1, 0}, {0, -1}, {-5, 0}};
  // A cap of 0 runs no assignment pass, so every label stays 0. The centroids are the first two
  // shuffled rows made unit length: {3,4}/5 gives {0.6,0.8} and {0,2}/2 gives {0,1}.
  const auto result = KMeansClustering::clusterWithCentroids(rows, 2, 0);
  EXPECT_EQ(result.clusters, std::vector<int64_t>(5, 0));
  EXPECT_EQ(result.centroids, (Rows{{0.6, 0.8}, {0.0, 1.0}}));
}

// Empty input gives no labels. Asking for 5 clusters from 3 rows gives each row its own label, and
// the centroids are the rows as given, not normalised ({3,4} stays {3,4}). Rows of width zero all
// get label 0 and no centroids. A count of 0 gives no centroids.
TEST(KMeansClusteringTest, DegenerateAnswers) {
  EXPECT_TRUE(KMeansClustering::clusterWithCentroids({}, 2, 10).clusters.empty());
  const auto raw = KMeansClustering::clusterWithCentroids({{3, 4}, {1, 0}, {0, 2}}, 5, 10);
  EXPECT_EQ(raw.clusters, (std::vector<int64_t>{0, 1, 2}));
  EXPECT_EQ(raw.centroids, (Rows{{3, 4}, {1, 0}, {0, 2}}));
  const auto empty = KMeansClustering::clusterWithCentroids({{}, {}}, 1, 10);
  EXPECT_EQ(empty.clusters, (std::vector<int64_t>{0, 0}));
  EXPECT_TRUE(empty.centroids.empty());
  EXPECT_TRUE(KMeansClustering::clusterWithCentroids({{1}, {2}}, 0, 10).centroids.empty());
  EXPECT_TRUE(KMeansClustering::clusterWithCentroidsNInit({}, 2, 10, 3, 0).clusters.empty());
}

// At a fixed point every row is at least as near to its own centroid as to any other (ties are
// allowed by LE). Each non-empty cluster's centroid also equals the mean of its normalised rows to
// within 1e-12. Empty clusters are skipped because they have no mean to compare.
TEST(KMeansClusteringTest, ConvergedResultIsAFixedPoint) {
  for (uint64_t seed : {1, 2, 3}) {
    const Rows rows = seededRows(120, 16, 4, seed);
    const auto result = KMeansClustering::clusterWithCentroids(rows, 4, 100, seed);
    ASSERT_EQ(result.centroids.size(), 4u);
    std::vector<std::vector<double>> sums(4, std::vector<double>(16, 0.0));
    std::vector<int> counts(4, 0);
    for (size_t i = 0; i < rows.size(); ++i) {
      const auto x = normalized(rows[i]);
      const int64_t label = result.clusters[i];
      for (size_t c = 0; c < 4; ++c) EXPECT_LE(squaredDistance(x, result.centroids[label]), squaredDistance(x, result.centroids[c]));
      for (size_t k = 0; k < 16; ++k) sums[label][k] += x[k];
      ++counts[label];
    }
    for (size_t c = 0; c < 4; ++c) {
      if (counts[c] == 0) continue;
      for (size_t k = 0; k < 16; ++k) EXPECT_NEAR(result.centroids[c][k], sums[c][k] / counts[c], 1e-12);
    }
  }
}

// A cap of 1 means exactly one assignment pass from the starting rows 0 and 1, followed by one
// centroid update, and nothing more.
TEST(KMeansClusteringTest, CapOfOneReturnsFirstPassWithUpdatedCentroids) {
  const Rows rows = {{1, 0}, {0.9, 0.1}, {0, 1}, {0.1, 0.9}, {-1, 0}};
  const auto once = KMeansClustering::clusterWithCentroids(rows, 2, 1, 0);
  // Seed 0 starts from rows 0 and 1; the first pass assigns every row to the nearer of them.
  std::vector<std::vector<double>> normalizedRows;
  for (const auto& row : rows) normalizedRows.push_back(normalized(row));
  std::vector<int64_t> expected;
  for (const auto& x : normalizedRows)
    expected.push_back(squaredDistance(x, normalizedRows[1]) < squaredDistance(x, normalizedRows[0]) ? 1 : 0);
  EXPECT_EQ(once.clusters, expected);
  for (int c = 0; c < 2; ++c) {
    std::vector<double> mean(2, 0.0);
    int count = 0;
    for (size_t i = 0; i < rows.size(); ++i)
      if (expected[i] == c) {
        mean[0] += normalizedRows[i][0];
        mean[1] += normalizedRows[i][1];
        ++count;
      }
    EXPECT_NEAR(once.centroids[c][0], mean[0] / count, 1e-15);
    EXPECT_NEAR(once.centroids[c][1], mean[1] / count, 1e-15);
  }
}

// Calls with the same seed must agree exactly. A single start given seed 9 must equal a direct run
// with seed 9, so that start uses the seed itself.
TEST(KMeansClusteringTest, DeterministicStartsAndBestInertia) {
  const Rows rows = seededRows(90, 8, 3, 5);
  const auto a = KMeansClustering::clusterWithCentroids(rows, 3, 100, 42);
  const auto b = KMeansClustering::clusterWithCentroids(rows, 3, 100, 42);
  EXPECT_EQ(a.clusters, b.clusters);
  EXPECT_EQ(a.centroids, b.centroids);
  const auto single = KMeansClustering::clusterWithCentroidsNInit(rows, 3, 100, 1, 9);
  const auto direct = KMeansClustering::clusterWithCentroids(rows, 3, 100, 9);
  EXPECT_EQ(single.clusters, direct.clusters);
  EXPECT_EQ(single.centroids, direct.centroids);

  // Inertia is the sum of squared distances from each normalised row to the centroid of its label.
  auto inertia = [&](const KMeansClustering::Result& r) {
    double total = 0;
    for (size_t i = 0; i < rows.size(); ++i) total += squaredDistance(normalized(rows[i]), r.centroids[r.clusters[i]]);
    return total;
  };
  // The best of ten starts from seed 0 must be no worse than each single run with seeds 0 to 9;
  // the 1e-12 margin absorbs rounding.
  const auto best = KMeansClustering::clusterWithCentroidsNInit(rows, 3, 100, 10, 0);
  for (uint64_t seed = 0; seed < 10; ++seed) {
    EXPECT_LE(inertia(best), inertia(KMeansClustering::clusterWithCentroids(rows, 3, 100, seed)) + 1e-12);
  }
}

// Row {1} is expected to act as {1,0,0} and join row 0. The zero row stays zero after
// normalisation but still gets a label, and its cluster's centroid has the full width of 3.
TEST(KMeansClusteringTest, ShortRowsCountAsZeroPaddedAndZeroRowsJoinTheNearest) {
  const Rows rows = {{1, 0, 0}, {0, 1, 0}, {1}, {0, 0, 0}, {0, 0.9, 0.1}};
  const auto result = KMeansClustering::clusterWithCentroids(rows, 2, 50, 0);
  EXPECT_EQ(result.clusters[0], result.clusters[2]);
  EXPECT_EQ(result.clusters[1], result.clusters[4]);
  EXPECT_NE(result.clusters[0], result.clusters[1]);
  EXPECT_EQ(result.centroids[result.clusters[3]].size(), 3u);
}

// Rows on a short arc where every pass moves exactly one point from the big
// cluster at angle 0 to the cluster seeded at the far end: each new point sits
// just past the midpoint between the two centroids of the previous pass.
Rows creepingRows() {
  // kHeavy identical rows at angle 0 hold the big cluster's centroid near 0 while the moving
  // points leave it one per pass.
  constexpr int kHeavy = 100000;
  constexpr int kMoving = 100;
  std::vector<double> positions = {1.0};
  double sum = 1.0;
  for (int t = 1; t < kMoving; ++t) {
    // Positions are in units of 0.01 radian. For t = 1 the sum is 1.0, so the new position is (1.0
    // + 1e-4)/2 + 1e-7 = 0.5000501, and the sum becomes 1.5000501. Each position is a little below
    // the previous one.
    positions.push_back((sum / t + 1e-4) / 2 + 1e-7);
    sum += positions.back();
  }
  const int n = kHeavy + kMoving;
  std::vector<int64_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  // The shuffle must equal the one clusterWithCentroids draws for seed 0. Then order[0], left at
  // angle 0, and order[1], at position 1.0, are the two starting centroids.
  KMeansClustering::SeededRNG(0).shuffle(order);  // seed 0 picks rows order[0] and order[1] first
  // Every row starts at {1,0}, angle 0. Marking order[0] as placed keeps it there.
  Rows rows(n, std::vector<double>{1.0, 0.0});
  std::vector<char> placed(n, 0);
  placed[order[0]] = 1;
  auto arcPoint = [](double position) { return std::vector<double>{std::cos(0.01 * position), std::sin(0.01 * position)}; };
  rows[order[1]] = arcPoint(positions[0]);
  placed[order[1]] = 1;
  size_t next = 1;
  // The remaining positions go to the lowest unplaced indices in index order. The loop stops when
  // the positions run out, and the other rows stay at angle 0.
  for (int i = 0; i < n && next < positions.size(); ++i) {
    if (placed[i]) continue;
    rows[i] = arcPoint(positions[next++]);
    placed[i] = 1;
  }
  return rows;
}

// Exactly nine warnings are expected, one per pass from 82 to the cap of 90, and no other
// KMeansClustering warnings.
TEST(KMeansClusteringTest, SlowConvergenceWarnsFromPass82On) {
  auto log = std::make_shared<platform::CapturingLogSink>();
  platform::setSystemLog(log);
  KMeansClustering::clusterWithCentroids(creepingRows(), 2, 90, 0);
  // The default sink is put back right after the call, so only this call's entries are captured.
  platform::setSystemLog(std::make_shared<platform::SyslogSink>());
  std::vector<std::string> warnings;
  for (const auto& entry : log->entries()) {
    if (entry.category == "KMeansClustering" && entry.level == platform::LogLevel::warning) {
      warnings.push_back(entry.message);
    }
  }
  std::vector<std::string> expected;
  for (int pass = 82; pass <= 90; ++pass) expected.push_back("K-Means slow convergence at iteration " + std::to_string(pass));
  EXPECT_EQ(warnings, expected);
}

}  // namespace
}  // namespace tessaro
