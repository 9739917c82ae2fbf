#include "app/Engines/FuzzyRun.h"

#include "app/Engines/ParallelList.h"
#include "app/Engines/WordDistance.h"

#include <algorithm>

namespace tolvane::RepetitionGuard {

namespace {

constexpr std::size_t minimumWords = 15;

std::vector<std::string> slice(const std::vector<std::string>& words, std::size_t begin, std::size_t length) {
  return {words.begin() + static_cast<std::ptrdiff_t>(begin),
          words.begin() + static_cast<std::ptrdiff_t>(begin + length)};
}

}  // namespace

std::optional<FuzzyRun> fuzzyRun(const std::vector<std::string>& words) {
  const std::size_t n = words.size();
  if (n < minimumWords) return std::nullopt;
  // Stretches already recognised as dictated lists. A window shifted into a
  // list can miss the place where its items differ and pass for a loop, so
  // no run may reach into them.
  std::vector<std::pair<std::size_t, std::size_t>> lists;
  for (std::size_t length = std::min(n / 3, longestClause); length >= shortestClause; --length) {
    const int limit = static_cast<int>(length / 4);
    for (std::size_t start = 0; start + 2 * length <= n; ++start) {
      const auto reachesIntoList = [&](std::size_t end) {
        return std::any_of(lists.begin(), lists.end(),
                           [&](const auto& list) { return start < list.second && list.first < end; });
      };
      if (reachesIntoList(start + 1)) continue;  // a start inside a list needs no search
      const std::vector<std::string> first = slice(words, start, length);
      std::vector<std::string> second = slice(words, start + length, length);
      if (!similar(first, second, limit)) continue;
      std::vector<std::vector<std::string>> copies{first, std::move(second)};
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
          std::vector<std::string> copy = slice(words, end, static_cast<std::size_t>(copyLength));
          if (similar(first, copy, limit)) {
            copies.push_back(std::move(copy));
            end += static_cast<std::size_t>(copyLength);
            extended = true;
            break;
          }
        }
        if (!extended) break;
      }
      if (copies.size() < minimumRun || reachesIntoList(end)) continue;
      if (isParallelList(copies)) {
        lists.emplace_back(start, end);
        continue;
      }
      return FuzzyRun{start + length, end};
    }
  }
  return std::nullopt;
}

}  // namespace tolvane::RepetitionGuard
