/*
 * Tests HungarianAssignment::maxScoreAssignment against an exhaustive search over every
 * permutation on small random tables, and also on fixed cases with ties, NaN cells, padding, empty
 * input and huge values. Both test helpers turn scores into integer costs the same way: each
 * cell's gap below the best finite score, times 1e6 and rounded. A NaN cell scores one below the
 * worst finite score. An optimal answer therefore compares equal to the brute-force best no matter
 * which of several tied answers it picks.
 */
#include "TessaroAudio/Diarizer/HungarianAssignment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>

namespace tessaro {
namespace {

// NaN cells stand for missing scores, which the cost rule below ranks under every finite score.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The best total score over every one-to-one assignment, scoring only real
// rows on real columns with the same quantisation and NaN rule.
double bruteForceBest(const std::vector<std::vector<double>>& scores) {
  const int64_t rows = static_cast<int64_t>(scores.size());
  // Reading scores[0] requires at least one row; the random test always makes at least one.
  const int64_t columns = static_cast<int64_t>(scores[0].size());
  double top = 0, low = 0;
  bool any = false;
  for (const auto& row : scores)
    for (double s : row)
      if (std::isfinite(s)) {
        top = any ? std::max(top, s) : s;
        low = any ? std::min(low, s) : s;
        any = true;
      }
  // With no finite cell, top stays 0 and low is -1, so every cell costs exactly 1e6 and all
  // assignments tie.
  low = any ? low - 1 : -1;
  if (!any) top = 0;
  // Permuting max(rows, columns) indices covers both shapes: a row whose index is at or past the
  // last column gets a padding column, and extra indices past the last row go unused.
  const int64_t n = std::max(rows, columns);
  std::vector<int64_t> perm(n);
  std::iota(perm.begin(), perm.end(), 0);
  // At most 7! = 5040 permutations are visited, since the random test keeps both sides at 7 or
  // fewer.
  int64_t bestCost = std::numeric_limits<int64_t>::max();
  do {
    int64_t cost = 0;
    for (int64_t r = 0; r < rows; ++r) {
      if (perm[r] >= columns) continue;
      const double s = std::isfinite(scores[r][perm[r]]) ? scores[r][perm[r]] : low;
      // Example: in {{0.9, 0.1}, {0.8, 0.6}}, top is 0.9, so picking 0.6 costs llround(0.3 * 1e6)
      // = 300000.
      cost += std::llround((top - s) * 1e6);
    }
    bestCost = std::min(bestCost, cost);
  } while (std::next_permutation(perm.begin(), perm.end()));
  return static_cast<double>(bestCost);
}

// Scores a given answer with the same quantisation, so the test can compare it with the
// brute-force integer cost. A column of -1 means the row is unassigned and adds nothing.
int64_t quantisedCost(const std::vector<std::vector<double>>& scores, const std::vector<int64_t>& answer) {
  double top = 0, low = 0;
  bool any = false;
  for (const auto& row : scores)
    for (double s : row)
      if (std::isfinite(s)) {
        top = any ? std::max(top, s) : s;
        low = any ? std::min(low, s) : s;
        any = true;
      }
  low = any ? low - 1 : -1;
  if (!any) top = 0;
  int64_t cost = 0;
  for (size_t r = 0; r < answer.size(); ++r) {
    if (answer[r] < 0) continue;
    const double s = std::isfinite(scores[r][answer[r]]) ? scores[r][answer[r]] : low;
    cost += std::llround((top - s) * 1e6);
  }
  return cost;
}

TEST(HungarianAssignmentTest, MatchesBruteForceOnRandomTiedAndNaNTables) {
  // A fixed seed keeps all 300 trials the same on every run.
  std::mt19937_64 generator(2024);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  for (int trial = 0; trial < 300; ++trial) {
    const int64_t rows = 1 + static_cast<int64_t>(generator() % 7);
    const int64_t columns = 1 + static_cast<int64_t>(generator() % 7);
    const int kind = trial % 3;  // 0 random, 1 few distinct values (ties), 2 with NaN cells
    std::vector<std::vector<double>> scores(rows, std::vector<double>(columns));
    for (auto& row : scores)
      for (double& s : row) {
        // Kind 1 draws only 0, 0.5 or 1, so many assignments tie.
        s = kind == 1 ? static_cast<double>(generator() % 3) * 0.5 : uniform(generator);
        // In kind 2, about one cell in four becomes NaN.
        if (kind == 2 && generator() % 4 == 0) s = kNaN;
      }
    const auto answer = HungarianAssignment::maxScoreAssignment(scores);
    ASSERT_EQ(static_cast<int64_t>(answer.size()), rows);
    std::vector<int64_t> taken;
    for (int64_t column : answer) {
      ASSERT_GE(column, -1);
      ASSERT_LT(column, columns);
      if (column >= 0) taken.push_back(column);
    }
    std::sort(taken.begin(), taken.end());
    EXPECT_EQ(std::adjacent_find(taken.begin(), taken.end()), taken.end()) << "a column was given twice";
    // Every row is assigned while columns last, so exactly min(rows, columns) rows get a real
    // column.
    EXPECT_EQ(static_cast<int64_t>(taken.size()), std::min(rows, columns));
    const double best = bruteForceBest(scores);
    // Only the cost is compared, because tied tables can have several optimal answers.
    EXPECT_EQ(static_cast<double>(quantisedCost(scores, answer)), best) << "trial " << trial;
  }
}

TEST(HungarianAssignmentTest, FixedCases) {
  // When all cells are equal, the identity assignment is expected.
  EXPECT_EQ(HungarianAssignment::maxScoreAssignment({{1, 1}, {1, 1}}), (std::vector<int64_t>{0, 1}));
  // Both rows prefer column 0; the higher total wins and the other row takes its next best.
  EXPECT_EQ(HungarianAssignment::maxScoreAssignment({{0.9, 0.1}, {0.8, 0.6}}), (std::vector<int64_t>{0, 1}));
  // Here 0 then 1 costs 0 + 800000 and 1 then 0 costs 100000 + 100000, so the crossed answer wins.
  EXPECT_EQ(HungarianAssignment::maxScoreAssignment({{0.9, 0.8}, {0.8, 0.1}}), (std::vector<int64_t>{1, 0}));
  // Three rows, two columns: the third row gets a padding column.
  EXPECT_EQ(HungarianAssignment::maxScoreAssignment({{0.9, 0.1}, {0.2, 0.3}, {0.1, 0.8}}),
            (std::vector<int64_t>{0, -1, 1}));
  // With every cell NaN, all assignments cost the same and the identity is expected.
  EXPECT_EQ(HungarianAssignment::maxScoreAssignment({{kNaN, kNaN}, {kNaN, kNaN}}), (std::vector<int64_t>{0, 1}));
  // Here top is 0 and low is -1, so the crossed answer costs 0 and the identity costs 2000000.
  EXPECT_EQ(HungarianAssignment::maxScoreAssignment({{kNaN, 0.0}, {0.0, kNaN}}), (std::vector<int64_t>{1, 0}));
  // Rows with no columns all come back unassigned.
  EXPECT_EQ(HungarianAssignment::maxScoreAssignment({{}, {}}), (std::vector<int64_t>{-1, -1}));
  EXPECT_TRUE(HungarianAssignment::maxScoreAssignment({}).empty());
  EXPECT_TRUE(HungarianAssignment::solve({}, 0).empty());
  // Read as a row-major 3-by-3 cost table, the expected answer is the minimum, 1 + 2 + 2 = 5,
  // against 6 for the next-cheapest choices.
  EXPECT_EQ(HungarianAssignment::solve({4, 1, 3, 2, 0, 5, 3, 2, 2}, 3), (std::vector<int64_t>{1, 0, 2}));
}

TEST(HungarianAssignmentTest, HugeFiniteScoresSaturateInsteadOfOverflowing) {
  const double huge = std::numeric_limits<double>::max();
  // The gap top - score overflows to infinity; the cost saturates and the
  // finite preference still decides.
  EXPECT_EQ(HungarianAssignment::maxScoreAssignment({{huge, -huge}, {1e300, 0.0}}), (std::vector<int64_t>{0, 1}));
  // Each row's huge cell sits in a different column, so the crossed answer is the only one that
  // avoids both saturated costs.
  EXPECT_EQ(HungarianAssignment::maxScoreAssignment({{-huge, huge}, {huge, -huge}}), (std::vector<int64_t>{1, 0}));
}

}  // namespace
}  // namespace tessaro
