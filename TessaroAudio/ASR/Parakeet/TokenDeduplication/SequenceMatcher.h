#pragma once
// Aligning two token sequences: the overlap a newer window repeats from an
// older one, and the matching elements of two overlapping chunk transcripts.
// Pure functions over any element type and matcher; they never fail.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tessaro {

// `length` matching elements from `leftStartIndex` of the left (older)
// sequence and `rightStartIndex` of the right (newer) one.
struct SequenceMatch {
  int64_t leftStartIndex = 0;
  int64_t rightStartIndex = 0;
  int64_t length = 0;
  bool operator==(const SequenceMatch&) const = default;
};

namespace SequenceMatcher {

// The longest run (at least 2, at most maxOverlap) that ends `previous` and
// begins `current`.
template <class T, class Matcher>
std::optional<SequenceMatch> findSuffixPrefixMatch(std::span<const T> previous, std::span<const T> current,
                                                   int64_t maxOverlap, Matcher matcher) {
  const auto p = std::min<int64_t>(static_cast<int64_t>(previous.size()), maxOverlap);
  const auto c = std::min<int64_t>(static_cast<int64_t>(current.size()), maxOverlap);
  if (p < 2 || c < 2) return std::nullopt;
  const auto previousCount = static_cast<int64_t>(previous.size());
  for (int64_t length = std::min(p, c); length >= 2; --length) {
    bool all = true;
    for (int64_t i = 0; i < length && all; ++i)
      all = matcher(previous[static_cast<std::size_t>(previousCount - length + i)], current[static_cast<std::size_t>(i)]);
    if (all) return SequenceMatch{previousCount - length, 0, length};
  }
  return std::nullopt;
}

// The longest run (at least 2) inside the last `maxSearchLength` elements of
// `previous` that starts within the first `boundarySearchFrames` positions of
// `current`; ties go to the earliest older start, then the earliest newer one.
template <class T, class Matcher>
std::optional<SequenceMatch> findBoundedSubstringMatch(std::span<const T> previous, std::span<const T> current,
                                                       int64_t maxSearchLength, int64_t boundarySearchFrames,
                                                       Matcher matcher) {
  const auto previousCount = static_cast<int64_t>(previous.size());
  const auto currentCount = static_cast<int64_t>(current.size());
  if (previousCount < 2 || currentCount < 2 || maxSearchLength < 2) return std::nullopt;
  const int64_t earliest = std::max<int64_t>(previousCount - maxSearchLength, 0);
  for (int64_t length = std::min(currentCount, maxSearchLength); length >= 2; --length) {
    const int64_t newerStarts = std::min(currentCount - length + 1, boundarySearchFrames);
    for (int64_t j = earliest; j <= previousCount - length; ++j) {
      for (int64_t k = 0; k < newerStarts; ++k) {
        bool all = true;
        for (int64_t i = 0; i < length && all; ++i)
          all = matcher(previous[static_cast<std::size_t>(j + i)], current[static_cast<std::size_t>(k + i)]);
        if (all) return SequenceMatch{j, k, length};
      }
    }
  }
  return std::nullopt;
}

// The classic longest common subsequence, as single-element matches in
// ascending index order. Time and memory grow with the product of the lengths.
template <class T, class Matcher>
std::vector<SequenceMatch> findLongestCommonSubsequence(std::span<const T> left, std::span<const T> right,
                                                        Matcher matcher) {
  if (left.empty() || right.empty()) return {};
  const std::size_t rows = left.size() + 1;
  const std::size_t columns = right.size() + 1;
  std::vector<int32_t> table(rows * columns, 0);
  auto at = [&](std::size_t i, std::size_t j) -> int32_t& { return table[i * columns + j]; };
  for (std::size_t i = 1; i < rows; ++i)
    for (std::size_t j = 1; j < columns; ++j)
      at(i, j) = matcher(left[i - 1], right[j - 1]) ? at(i - 1, j - 1) + 1 : std::max(at(i - 1, j), at(i, j - 1));

  std::vector<SequenceMatch> matches;
  std::size_t i = left.size();
  std::size_t j = right.size();
  while (i > 0 && j > 0) {
    if (matcher(left[i - 1], right[j - 1])) {
      matches.push_back({static_cast<int64_t>(i - 1), static_cast<int64_t>(j - 1), 1});
      --i;
      --j;
    } else if (at(i - 1, j) > at(i, j - 1)) {
      --i;
    } else {
      --j;
    }
  }
  std::reverse(matches.begin(), matches.end());
  return matches;
}

}  // namespace SequenceMatcher
}  // namespace tessaro
