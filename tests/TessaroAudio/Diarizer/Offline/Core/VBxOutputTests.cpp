/*
 * Checks VBxOutput's two cluster counts. activeClusterCount returns numClusters when pi is empty
 * and otherwise counts the pi weights above a small cutoff. assignedClusterCount counts the
 * distinct per-row winners of gamma and falls back to the active count.
 */
#include "TessaroAudio/Diarizer/Offline/Core/VBxOutput.h"

#include <gtest/gtest.h>

#include <limits>

namespace tessaro {
namespace vbx_output_tests {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(VBxOutputTest, ActiveClustersCountWeightsAboveEpsilon) {
  VBxOutput output;
  output.numClusters = 4;
  EXPECT_EQ(output.activeClusterCount(), 4);
  output.pi = {0.6, 1e-8, 0.4};
  EXPECT_EQ(output.activeClusterCount(), 2);
  // NaN fails the comparison and 1e-7 is still under the cutoff, so only 0.5 counts.
  output.pi = {kNaN, 1e-7, 0.5};
  EXPECT_EQ(output.activeClusterCount(), 1);
}

TEST(VBxOutputTest, AssignedClustersCountDistinctRowWinners) {
  VBxOutput output;
  output.pi = {0.5, 0.5, 0.0};
  output.gamma = {{0.2, 0.8}, {0.9, 0.1}, {0.5, 0.5}};
  // The rows are won by 1, 0 and 0 (the tie goes to 0), giving the distinct set {0, 1}, so the
  // count is 2.
  EXPECT_EQ(output.assignedClusterCount(), 2);
  output.gamma = {{0.5, 0.5}, {0.1, 0.9}};  // the tie picks index 0
  EXPECT_EQ(output.assignedClusterCount(), 2);
  output.gamma = {{kNaN, 0.9, 0.1}, {0.1, kNaN, 0.2}, {0.0, 0.0, 0.0}};
  EXPECT_EQ(output.assignedClusterCount(), 2);  // rows win 0 (NaN first keeps 0), 2, 0
  output.gamma = {{}, {}};
  EXPECT_EQ(output.assignedClusterCount(), 2);  // no non-empty row: the active count
  output.gamma.clear();
  output.pi.clear();
  // With both gamma and pi empty, the fallback chain ends at numClusters.
  output.numClusters = 3;
  EXPECT_EQ(output.assignedClusterCount(), 3);
}

}  // namespace vbx_output_tests
}  // namespace tessaro
