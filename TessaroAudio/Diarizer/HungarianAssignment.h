#pragma once
// One-to-one assignment of rows to columns: an integer Hungarian solver for
// square cost matrices and the maximum-score form built on it.

#include <cstdint>
#include <vector>

namespace tessaro {

struct HungarianAssignment {
  // The solver's infinity: 2^61 - 1.
  static constexpr int64_t infinity = 2305843009213693951;
  // A cell's cost never exceeds this, so a huge finite score gap cannot
  // overflow the quantisation or the potentials.
  static constexpr int64_t maxCost = int64_t{1} << 40;

  // The column given to each row so that the total score is highest (-1 for a
  // row left on a padding column). Scores are quantised to steps of 1e-6; a
  // non-finite score, or a cell missing from a short row, ranks below every
  // real score. The lowest column wins among equal reduced costs.
  static std::vector<int64_t> maxScoreAssignment(const std::vector<std::vector<double>>& scores);

  // Minimum-cost assignment over `n` × `n` costs (row-major): the column of
  // each row. All arithmetic on 64-bit integers.
  static std::vector<int64_t> solve(const std::vector<int64_t>& costSquare, int64_t n);
};

}  // namespace tessaro
