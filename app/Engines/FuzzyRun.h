#pragma once
// The search for a clause repeated with small variations: a stretch of words
// followed by at least two near-copies of itself.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tolvane::RepetitionGuard {

// The clauses both searches for repeats try (5 to 20 words), and the copies
// that make a run (3).
inline constexpr std::size_t shortestClause = 5;
inline constexpr std::size_t longestClause = 20;
inline constexpr std::size_t minimumRun = 3;

// Word positions of a run of near-repeats: `repeatStart` is where the first
// repeat begins (the end of the first occurrence), `runEnd` where the last
// repeat ends (exclusive). Removing [repeatStart, runEnd) keeps one occurrence.
struct FuzzyRun {
  std::size_t repeatStart = 0;
  std::size_t runEnd = 0;
  bool operator==(const FuzzyRun&) const = default;
};

// The first run of at least three near-copies of a clause of 5 to 20 words,
// trying the longest clause first and then the earliest start. A clause of L
// words allows ⌊L / 4⌋ word edits against its first occurrence, and each
// further copy may be up to two words shorter or longer. Lists of fewer than
// 15 words have none. Empty words take part like any other word. A run whose
// copies are the items of a list is passed over, and so is every later run
// that reaches into a list found before it.
std::optional<FuzzyRun> fuzzyRun(const std::vector<std::string>& words);

}  // namespace tolvane::RepetitionGuard
