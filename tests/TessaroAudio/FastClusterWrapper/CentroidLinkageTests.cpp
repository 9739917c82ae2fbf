/*
 * Checks the C-style centroid linkage entry point in three ways: its merges against a brute-force
 * reference on clustered data, a few hand-worked cases, and the status code each kind of bad input
 * returns. The output is n - 1 rows of four doubles: the two merged node ids with the smaller
 * first, the merge height, and the size of the new cluster. Merge row r creates node n + r.
 */
#include "TessaroAudio/FastClusterWrapper/FastClusterWrapper.h"

#include "tests/TessaroAudio/Diarizer/Offline/Clustering/BruteForceLinkage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace tessaro {
namespace {

// Runs the linkage for n rows of d values into exactly 4(n - 1) slots prefilled with -7, so
// unwritten slots show, and reports the status when asked.
std::vector<double> linkage(const std::vector<double>& data, size_t n, size_t d, int32_t* status = nullptr) {
  std::vector<double> out(4 * (n - 1), -7.0);
  const int32_t code = fastcluster_compute_centroid_linkage(data.data(), n, d, out.data(), out.size());
  if (status) *status = code;
  return out;
}

TEST(CentroidLinkageTest, MatchesTheBruteForceReference) {
  struct Case {
    int64_t n, d;
    uint64_t seed;
  };
  for (const Case c : {Case{80, 2, 1}, Case{60, 16, 2}, Case{40, 256, 3}, Case{7, 2, 4}, Case{80, 16, 5}}) {
    const auto data = testing::clusteredRows(c.n, c.d, 5, 0.3, c.seed);
    int32_t status = -1;
    const auto out = linkage(data, c.n, c.d, &status);
    ASSERT_EQ(status, 0);
    const auto reference = testing::bruteForceCentroidLinkage(data, c.n, c.d);
    // Leaves below every node id, to compare merges as leaf sets.
    std::vector<std::vector<int64_t>> leaves;
    for (int64_t i = 0; i < c.n; ++i) leaves.push_back({i});
    for (int64_t row = 0; row < c.n - 1; ++row) {
      // Ids must refer to leaves or earlier merges, since node n + row is the one this row
      // creates.
      const auto a = static_cast<int64_t>(out[4 * row]);
      const auto b = static_cast<int64_t>(out[4 * row + 1]);
      ASSERT_LT(a, b);
      ASSERT_LT(b, c.n + row);
      auto merged = leaves[a];
      merged.insert(merged.end(), leaves[b].begin(), leaves[b].end());
      std::sort(merged.begin(), merged.end());
      const auto& expected = reference[row];
      // The reference may list the two sides in either order, so the leaf sets are compared both
      // ways.
      const bool sameSets = (leaves[a] == expected.left && leaves[b] == expected.right) ||
                            (leaves[a] == expected.right && leaves[b] == expected.left);
      EXPECT_TRUE(sameSets) << "n=" << c.n << " d=" << c.d << " step " << row;
      EXPECT_NEAR(out[4 * row + 2], expected.height, 1e-9) << "step " << row;
      // The fourth column counts the leaves below the new node.
      EXPECT_EQ(out[4 * row + 3], static_cast<double>(merged.size()));
      leaves.push_back(std::move(merged));
    }
  }
}

TEST(CentroidLinkageTest, SmallExactCases) {
  {
    // Heights are plain Euclidean distances: (0, 0) to (3, 4) is 5.
    const auto out = linkage({0, 0, 3, 4}, 2, 2);
    EXPECT_EQ(out, (std::vector<double>{0, 1, 5, 2}));
  }
  {
    // Points 0 and 2 are closest; then 1 joins node 3 (their centroid (0.5, 0)).
    const auto out = linkage({0, 0, 10, 0, 1, 0}, 3, 2);
    // 9.5 is the distance from (10, 0) to that centroid.
    EXPECT_EQ(out, (std::vector<double>{0, 2, 1, 2, 1, 3, 9.5, 3}));
  }
  {
    // Duplicates merge at distance 0 first; a zero row lies at 1 from unit rows.
    const auto out = linkage({1, 0, 0, 0, 1, 0}, 3, 2);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 2);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(out[6], 1.0);
  }
}

TEST(CentroidLinkageTest, StatusCodesInCheckOrder) {
  std::vector<double> data = {0, 1, 2, 3, 4, 5};
  std::vector<double> out(8, -7.0);
  // Null pointers are refused before any size check, even with n = 0. An empty n = 0 then succeeds
  // before d = 0 is looked at.
  EXPECT_EQ(fastcluster_compute_centroid_linkage(nullptr, 0, 2, out.data(), 8), 1);
  EXPECT_EQ(fastcluster_compute_centroid_linkage(data.data(), 3, 2, nullptr, 8), 1);
  EXPECT_EQ(fastcluster_compute_centroid_linkage(data.data(), 0, 0, out.data(), 0), 0);
  EXPECT_EQ(fastcluster_compute_centroid_linkage(data.data(), 3, 0, out.data(), 8), 1);
  EXPECT_EQ(fastcluster_compute_centroid_linkage(data.data(), size_t{1} << 31, 2, out.data(), 8), 2);
  EXPECT_EQ(fastcluster_compute_centroid_linkage(data.data(), 3, size_t{1} << 31, out.data(), 8), 2);
  EXPECT_EQ(fastcluster_compute_centroid_linkage(data.data(), 1, 2, out.data(), 0), 0);
  // Capacity 4N - 5: refused, nothing written.
  EXPECT_EQ(fastcluster_compute_centroid_linkage(data.data(), 3, 2, out.data(), 7), 3);
  EXPECT_EQ(out, std::vector<double>(8, -7.0));
  data[3] = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(fastcluster_compute_centroid_linkage(data.data(), 3, 2, out.data(), 8), 5);
  EXPECT_EQ(out, std::vector<double>(8, -7.0));
}

}  // namespace
}  // namespace tessaro
