/*
 * Finds a one-to-one assignment of rows to columns that maximises the total score.
 * `maxScoreAssignment` turns each score into a non-negative integer cost (its gap below the top
 * score, scaled by 1e6). It pads the matrix with zero-cost cells to make it square, calls `solve`,
 * and maps padding columns back to -1. `solve` is a potential-based Hungarian method: it adds one
 * row at a time and grows a shortest augmenting path over reduced costs.
 */
#include "TessaroAudio/Diarizer/HungarianAssignment.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessaro {

std::vector<int64_t> HungarianAssignment::maxScoreAssignment(const std::vector<std::vector<double>>& scores) {
  const int64_t rows = static_cast<int64_t>(scores.size());
  if (rows == 0) return {};
  const int64_t columns = static_cast<int64_t>(scores[0].size());
  // No columns: every row is unassigned.
  if (columns == 0) return std::vector<int64_t>(rows, -1);

  auto cell = [&](int64_t r, int64_t c) {
    const auto& row = scores[r];
    // A row shorter than the first reads as NaN in its missing cells, so those cells get the
    // lowest rank below.
    return c < static_cast<int64_t>(row.size()) ? row[c] : std::numeric_limits<double>::quiet_NaN();
  };
  bool anyFinite = false;
  double top = 0;
  double lowest = 0;
  for (int64_t r = 0; r < rows; ++r) {
    for (int64_t c = 0; c < columns; ++c) {
      const double score = cell(r, c);
      if (!std::isfinite(score)) continue;
      top = anyFinite ? std::max(top, score) : score;
      lowest = anyFinite ? std::min(lowest, score) : score;
      anyFinite = true;
    }
  }
  // One below the lowest finite score, so any non-finite cell costs more than every real one.
  // Example: lowest 0.2 gives -0.8. With no finite score at all, top 0 and low -1 give each cell
  // the cost 1e6.
  const double low = anyFinite ? lowest - 1 : -1;
  if (!anyFinite) top = 0;

  const int64_t n = std::max(rows, columns);
  std::vector<int64_t> cost(static_cast<size_t>(n * n), 0);
  for (int64_t r = 0; r < rows; ++r) {
    for (int64_t c = 0; c < columns; ++c) {
      double score = cell(r, c);
      if (!std::isfinite(score)) score = low;
      // Example: top 0.9 and score 0.4 give a cost of 500000.
      const double scaled = (top - score) * 1e6;
      cost[r * n + c] = scaled >= static_cast<double>(maxCost) ? maxCost : std::llround(scaled);
    }
  }
  const auto answer = solve(cost, n);
  std::vector<int64_t> result(rows);
  // Answers of `columns` or more are padding columns.
  for (int64_t r = 0; r < rows; ++r) result[r] = answer[r] < columns ? answer[r] : -1;
  return result;
}

// `p[j]` is the row on column `j`, with column 0 holding the row being added. `way` links each
// column to its predecessor on the path, `minv` holds each column's smallest reduced cost so far,
// and `u` and `v` are the row and column potentials.
std::vector<int64_t> HungarianAssignment::solve(const std::vector<int64_t>& costSquare, int64_t n) {
  if (n <= 0) return {};
  // Rows and columns count from 1; column 0 is the sentinel.
  std::vector<int64_t> u(n + 1, 0), v(n + 1, 0), p(n + 1, 0), way(n + 1, 0);
  std::vector<int64_t> minv(n + 1);
  std::vector<char> used(n + 1);
  auto cost = [&](int64_t i, int64_t j) { return costSquare[(i - 1) * n + (j - 1)]; };
  for (int64_t i = 1; i <= n; ++i) {
    p[0] = i;
    int64_t j0 = 0;
    std::fill(minv.begin(), minv.end(), infinity);
    std::fill(used.begin(), used.end(), 0);
    do {
      used[j0] = 1;
      const int64_t i0 = p[j0];
      int64_t delta = infinity;
      int64_t j1 = 0;
      for (int64_t j = 1; j <= n; ++j) {
        if (used[j]) continue;
        const int64_t cur = cost(i0, j) - u[i0] - v[j];
        if (cur < minv[j]) {
          minv[j] = cur;
          way[j] = j0;
        }
        // The strict `<` keeps the lowest column among equal reduced costs.
        if (minv[j] < delta) {
          delta = minv[j];
          j1 = j;
        }
      }
      // Shifts the potentials by `delta`, so that the reduced costs of used columns stay
      // consistent and the pending `minv` values shrink by the same step.
      for (int64_t j = 0; j <= n; ++j) {
        if (used[j]) {
          u[p[j]] += delta;
          v[j] -= delta;
        } else {
          minv[j] -= delta;
        }
      }
      j0 = j1;
    } while (p[j0] != 0);
    // Flips the augmenting path back through `way`, moving each row one column along it.
    do {
      const int64_t j1 = way[j0];
      p[j0] = p[j1];
      j0 = j1;
    } while (j0 != 0);
  }
  std::vector<int64_t> result(n, -1);
  for (int64_t j = 1; j <= n; ++j) {
    // Inverts column→row into row→column.
    if (p[j] != 0) result[p[j] - 1] = j - 1;
  }
  return result;
}

}  // namespace tessaro
