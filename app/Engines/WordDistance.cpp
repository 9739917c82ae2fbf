/*
 * Word-level Levenshtein distance computed with two rolling rows, stopping early once the cutoff
 * is certain.
 */
#include "app/Engines/WordDistance.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace tolvane::RepetitionGuard {

int wordDistance(const std::vector<std::string>& a, const std::vector<std::string>& b, int limit) {
  const int m = static_cast<int>(a.size());
  const int n = static_cast<int>(b.size());
  // The length difference is a lower bound on the distance: 3 words against 7 with limit 2 returns
  // 3 at once.
  if (std::abs(m - n) > limit) return limit + 1;
  if (m == 0) return n;
  if (n == 0) return m;
  std::vector<int> previous(static_cast<std::size_t>(n) + 1);
  std::vector<int> current(previous.size());
  std::iota(previous.begin(), previous.end(), 0);
  for (int i = 1; i <= m; ++i) {
    current[0] = i;
    int rowMinimum = current[0];
    for (int j = 1; j <= n; ++j) {
      const int substitution = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
      rowMinimum = std::min(rowMinimum, current[j]);
    }
    // Row minima never decrease, so the final distance exceeds the limit too.
    if (rowMinimum > limit) return limit + 1;
    std::swap(previous, current);
  }
  return previous[n];
}

}  // namespace tolvane::RepetitionGuard
