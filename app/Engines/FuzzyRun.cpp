#include "app/Engines/FuzzyRun.h"

#include "app/Engines/WordDistance.h"

#include <algorithm>

namespace tolvane::RepetitionGuard {

namespace {

constexpr std::size_t minimumWords = 15;
constexpr std::size_t longestClause = 20;
constexpr std::size_t shortestClause = 5;
constexpr int minimumRun = 3;

std::vector<std::string> slice(const std::vector<std::string>& words, std::size_t begin, std::size_t length) {
  return {words.begin() + static_cast<std::ptrdiff_t>(begin),
          words.begin() + static_cast<std::ptrdiff_t>(begin + length)};
}

}  // namespace

std::optional<FuzzyRun> fuzzyRun(const std::vector<std::string>& words) {
  const std::size_t n = words.size();
  if (n < minimumWords) return std::nullopt;
  for (std::size_t length = std::min(n / 3, longestClause); length >= shortestClause; --length) {
    const int limit = static_cast<int>(length / 4);
    for (std::size_t start = 0; start + 2 * length <= n; ++start) {
      const std::vector<std::string> first = slice(words, start, length);
      if (!similar(first, slice(words, start + length, length), limit)) continue;
      int count = 2;
      std::size_t end = start + 2 * length;
      // Every further copy is compared with the first occurrence, so a run
      // cannot drift away from it one small edit at a time.
      while (end + length - 2 <= n) {
        const long candidates[] = {0, -1, 1, -2, 2};
        bool extended = false;
        for (long delta : candidates) {
          const long copyLength = static_cast<long>(length) + delta;
          if (copyLength < static_cast<long>(shortestClause)) continue;
          if (end + static_cast<std::size_t>(copyLength) > n) continue;
          if (similar(first, slice(words, end, static_cast<std::size_t>(copyLength)), limit)) {
            ++count;
            end += static_cast<std::size_t>(copyLength);
            extended = true;
            break;
          }
        }
        if (!extended) break;
      }
      if (count >= minimumRun) return FuzzyRun{start + length, end};
    }
  }
  return std::nullopt;
}

}  // namespace tolvane::RepetitionGuard
