#pragma once
// Edit distance between two word lists, counted in whole words.

#include <string>
#include <vector>

namespace tolvane::RepetitionGuard {

// The Levenshtein distance between `a` and `b` (insertion, deletion and
// substitution of a word each cost 1; words compare exactly), cut off at
// `limit`: any distance above the limit is reported as limit + 1, and the
// computation stops as soon as that is certain.
int wordDistance(const std::vector<std::string>& a, const std::vector<std::string>& b, int limit);

// Whether the word distance of `a` and `b` is at most `limit`.
inline bool similar(const std::vector<std::string>& a, const std::vector<std::string>& b, int limit) {
  return wordDistance(a, b, limit) <= limit;
}

}  // namespace tolvane::RepetitionGuard
