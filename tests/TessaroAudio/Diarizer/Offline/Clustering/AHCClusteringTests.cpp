/*
 * Checks AHCClustering against a brute-force centroid-linkage reference and against hand-made edge
 * cases. The fixture routes the system log into a capturing sink, so tests can assert the exact
 * warnings and errors logged under OfflineAHC. referenceLabels rebuilds the reference merge tree
 * from leaf sets and cuts it top-down into labels, which cluster must match at every threshold
 * from 0.1 to 1.5. Further tests pin empty rows, threshold clamping, NaN thresholds, failed
 * linkage and the dendrogram cut itself.
 */
#include "TessaroAudio/Diarizer/Offline/Clustering/AHCClustering.h"

#include "platform/log/SystemLog.h"
#include "tests/TessaroAudio/Diarizer/Offline/Clustering/BruteForceLinkage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace tessaro {
namespace {

using Rows = std::vector<std::vector<double>>;

class AHCClusteringTest : public ::testing::Test {
protected:
  void SetUp() override { platform::setSystemLog(log_); }
  // A syslog sink is put back so the capturing sink does not outlive the test.
  void TearDown() override { platform::setSystemLog(std::make_shared<platform::SyslogSink>()); }

  bool logged(platform::LogLevel level, const std::string& message) const {
    for (const auto& entry : log_->entries()) {
      if (entry.level == level && entry.category == "OfflineAHC" && entry.message == message) return true;
    }
    return false;
  }

  std::shared_ptr<platform::CapturingLogSink> log_ = std::make_shared<platform::CapturingLogSink>();
  AHCClustering ahc_;
};

// Labels of the reference dendrogram cut top-down: a node no higher than the
// threshold takes its whole subtree, then labels are renumbered by first row.
std::vector<int64_t> referenceLabels(const std::vector<testing::ReferenceMerge>& merges, int64_t n, double t) {
  // Nodes 0 to n−1 are leaves, and each reference merge appends one node, so merge k gets id n +
  // k.
  struct Node {
    int64_t left = -1, right = -1;
    double height = 0;
    std::vector<int64_t> leaves;
  };
  std::vector<Node> nodes(n);
  for (int64_t i = 0; i < n; ++i) nodes[i].leaves = {i};
  // Leaf sets are sorted on both sides, so equality identifies the node; the search runs from
  // newest to oldest.
  auto find = [&](const std::vector<int64_t>& leaves) {
    for (int64_t id = static_cast<int64_t>(nodes.size()) - 1; id >= 0; --id) {
      if (nodes[id].leaves == leaves) return id;
    }
    return int64_t{-1};
  };
  for (const auto& merge : merges) {
    Node node{find(merge.left), find(merge.right), merge.height, merge.left};
    node.leaves.insert(node.leaves.end(), merge.right.begin(), merge.right.end());
    std::sort(node.leaves.begin(), node.leaves.end());
    nodes.push_back(node);
  }
  std::vector<int64_t> labels(n, -1);
  int64_t next = 0;
  std::function<void(int64_t)> visit = [&](int64_t id) {
    // Leaves, and nodes within t, take one new label for all their leaves; otherwise the cut
    // recurses left then right. Because centroid linkage can merge a parent below its child, the
    // node's own height decides.
    if (id < n || nodes[id].height <= t) {
      for (int64_t leaf : nodes[id].leaves) labels[leaf] = next;
      ++next;
      return;
    }
    visit(nodes[id].left);
    visit(nodes[id].right);
  };
  visit(static_cast<int64_t>(nodes.size()) - 1);
  return AHCClustering::remapClusterIds(labels);
}

TEST_F(AHCClusteringTest, LabelsMatchTheReferenceCutAtEveryThreshold) {
  struct Case {
    int64_t n, d;
    uint64_t seed;
  };
  for (const Case c : {Case{80, 2, 11}, Case{50, 16, 12}, Case{30, 256, 13}}) {
    const auto flat = testing::clusteredRows(c.n, c.d, 4, 0.4, c.seed);
    Rows rows(c.n);
    std::vector<double> normalized(flat.size());
    for (int64_t i = 0; i < c.n; ++i) {
      rows[i].assign(flat.begin() + i * c.d, flat.begin() + (i + 1) * c.d);
      double sum = 0;
      for (double v : rows[i]) sum += v * v;
      // Only the reference sees unit-length rows; cluster gets the raw rows, and its labels must
      // still match the reference built on the normalised ones.
      for (int64_t k = 0; k < c.d; ++k) normalized[i * c.d + k] = rows[i][k] / std::sqrt(sum);
    }
    const auto reference = testing::bruteForceCentroidLinkage(normalized, c.n, c.d);
    for (int step = 1; step <= 15; ++step) {
      const double t = step / 10.0;
      EXPECT_EQ(ahc_.cluster(rows, t), referenceLabels(reference, c.n, t)) << "n=" << c.n << " t=" << t;
    }
  }
}

TEST_F(AHCClusteringTest, DegenerateInputs) {
  EXPECT_TRUE(ahc_.cluster({}, 0.6).empty());
  EXPECT_EQ(ahc_.cluster({{0.3, 0.4}}, 0.6), (std::vector<int64_t>{0}));
  EXPECT_EQ(ahc_.cluster({{}, {}, {}}, 0.6), (std::vector<int64_t>{0, 0, 0}));
  const Rows distinct = {{1, 0}, {0, 1}, {-1, 0}, {0.6, 0.8}};
  // Unit rows are at most 2 apart, so a threshold of 2.0 merges all of them. 5.0 is clamped to 2
  // with a warning and gives the same, while 0.0 keeps the four distinct directions apart.
  EXPECT_EQ(ahc_.cluster(distinct, 2.0), (std::vector<int64_t>{0, 0, 0, 0}));
  EXPECT_EQ(ahc_.cluster(distinct, 5.0), (std::vector<int64_t>{0, 0, 0, 0}));
  EXPECT_TRUE(logged(platform::LogLevel::warning, "Clustering threshold 5.0 outside [0, 2]; clamping"));
  EXPECT_EQ(ahc_.cluster(distinct, 0.0), (std::vector<int64_t>{0, 1, 2, 3}));
}

TEST_F(AHCClusteringTest, DuplicatesMergeEvenWithoutAThreshold) {
  const Rows rows = {{1, 0}, {0, 2}, {3, 0}};  // rows 0 and 2 point the same way
  EXPECT_EQ(ahc_.cluster(rows, 0.0), (std::vector<int64_t>{0, 1, 0}));
  // A NaN threshold disables merging, yet the same-direction rows 0 and 2 still share a label,
  // just as at 0.0.
  EXPECT_EQ(ahc_.cluster(rows, std::numeric_limits<double>::quiet_NaN()), (std::vector<int64_t>{0, 1, 0}));
  EXPECT_TRUE(logged(platform::LogLevel::warning, "Clustering threshold is NaN; disabling AHC merging"));
  // Labels follow first appearance whatever the dendrogram numbering.
  EXPECT_EQ(ahc_.cluster({{0, 1}, {1, 0}, {0, 1}}, 0.5), (std::vector<int64_t>{0, 1, 0}));
}

TEST_F(AHCClusteringTest, ZeroRowStaysZeroAtDistanceOneFromUnitRows) {
  // The zero row is 1 away from both unit rows, which are sqrt(2) apart; the
  // unit rows merge with it only above 1.
  const Rows rows = {{2, 0}, {0, 0}, {0, 3}};
  EXPECT_EQ(ahc_.cluster(rows, 0.99), (std::vector<int64_t>{0, 1, 2}));
  // At 1.0 the zero row joins row 0. Their centroid (0.5, 0) is then sqrt(1.25) ≈ 1.12 from row 2,
  // so row 2 stays apart.
  EXPECT_EQ(ahc_.cluster(rows, 1.0), (std::vector<int64_t>{0, 0, 1}));
}

TEST_F(AHCClusteringTest, FailedLinkageGivesOneClusterPerRow) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A NaN or an infinite value makes the linkage fail, and every row keeps its own cluster.
  EXPECT_EQ(ahc_.cluster({{1, 0}, {1, nan}, {1, 0}}, 1.0), (std::vector<int64_t>{0, 1, 2}));
  EXPECT_TRUE(logged(platform::LogLevel::error, "fastcluster failed with status 5"));
  EXPECT_EQ(ahc_.cluster({{1, 0}, {1, std::numeric_limits<double>::infinity()}}, 1.0),
            (std::vector<int64_t>{0, 1}));
  // Rows of another length are never read past their end.
  EXPECT_EQ(ahc_.cluster({{1, 0}, {1}, {1, 0}}, 1.0), (std::vector<int64_t>{0, 1, 2}));
  EXPECT_TRUE(logged(platform::LogLevel::error, "AHC row 1 has 1 values, expected 2"));
}

TEST(AHCDendrogramCutTest, NodeWithinThresholdAbsorbsItsWholeSubtree) {
  // Node 4 (leaves 0 and 1) sits at 0.9 but its parent 5 sits at 0.5: centroid
  // linkage is not monotonic, and the parent's own height decides.
  const std::vector<double> dendrogram = {0, 1, 0.9, 2, 2, 4, 0.5, 3, 3, 5, 1.5, 4};
  // Each dendrogram row is left, right, height, size: node 4 joins 0 and 1 at 0.9, node 5 joins 2
  // and 4 at 0.5, and node 6 joins 3 and 5 at 1.5. At 0.6 the root splits, node 5 takes leaves 0,
  // 1 and 2, and leaf 3 stands alone; at 0.4 every node is above the threshold.
  EXPECT_EQ(AHCClustering::remapClusterIds(AHCClustering::assignmentsFromDendrogram(dendrogram, 4, 0.6)),
            (std::vector<int64_t>{0, 0, 0, 1}));
  EXPECT_EQ(AHCClustering::remapClusterIds(AHCClustering::assignmentsFromDendrogram(dendrogram, 4, 0.4)),
            (std::vector<int64_t>{0, 1, 2, 3}));
  // Ids are renumbered by first appearance: 5 becomes 0, 2 becomes 1 and 9 becomes 2.
  EXPECT_EQ(AHCClustering::remapClusterIds({5, 2, 5, 9, 2}), (std::vector<int64_t>{0, 1, 0, 2, 1}));
}

}  // namespace
}  // namespace tessaro
