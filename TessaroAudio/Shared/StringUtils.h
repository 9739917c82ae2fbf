#pragma once
// Edit distance for the custom-vocabulary matching. Meant for short
// sequences (words, term lists): it allocates the full (m+1)×(n+1) table.

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro::StringUtils {

// Insertions, deletions and substitutions turning `a` into `b`.
template <typename T>
std::size_t levenshteinDistance(std::span<const T> a, std::span<const T> b) {
  if (a.empty()) return b.size();
  if (b.empty()) return a.size();
  const std::size_t m = a.size(), n = b.size();
  std::vector<std::vector<std::size_t>> d(m + 1, std::vector<std::size_t>(n + 1));
  for (std::size_t i = 0; i <= m; ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= n; ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= m; ++i)
    for (std::size_t j = 1; j <= n; ++j)
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
  return d[m][n];
}

template <typename T>
std::size_t levenshteinDistance(const std::vector<T>& a, const std::vector<T>& b) {
  return levenshteinDistance(std::span<const T>(a), std::span<const T>(b));
}

// The distance between the user-perceived characters of two UTF-8 texts:
// a letter with combining marks counts once, and canonically equivalent
// characters are equal (é precomposed equals e + U+0301).
std::size_t levenshteinDistance(std::string_view a, std::string_view b);

// The text's user-perceived characters, each in canonical composed form.
std::vector<std::string> userPerceivedCharacters(std::string_view text);

}  // namespace tessaro::StringUtils
