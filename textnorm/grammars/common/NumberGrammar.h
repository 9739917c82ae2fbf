#pragma once

// Written numbers to number words for any language whose numbers are built
// from groups of digits, each group spoken with its scale: three-digit
// groups (thousands, millions), four-digit groups (ten thousands, hundred
// millions) or the Indian two-digit groups above the hundreds. The language
// gives the words of one group at one scale and what stands between the
// words of a group and those of the next non-zero group.

#include "textnorm/grammars/en/GrammarAlgebra.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace textnorm::grammars {

struct NumberSystem {
  // Digits per group, from the units group up; its size is the most groups
  // a number may have.
  std::vector<int> widths;
  // The words of a non-zero group `value` at scale `scale` (0 = units),
  // scale word included.
  std::function<std::string(std::uint64_t value, std::size_t scale)> group;
  // What is written after the words of the group at `scale` when a non-zero
  // group follows.
  std::function<std::string(std::size_t scale)> after;
  // When set, a group's words are those of its digits place by place
  // (`digit` 0 to 9 at `place`, 0 = units), followed by the scale word
  // `scaleWord(scale)` for a non-zero group; `group` is then only used for
  // spokenValue. Languages whose group words depend on each digit alone
  // build their numbers far faster this way.
  std::function<std::string(int digit, int place)> placeWords;
  std::function<std::string(std::size_t scale)> scaleWord;
};

// Numbers of one to `maxGroups` groups without leading zero, with or
// without one of `separators` between groups; the first group has one digit
// up to its full width. "0" reads as `zero` when it is not empty.
Fst numberWords(const NumberSystem& system, const std::vector<std::string>& separators, std::size_t maxGroups,
                std::string_view zero = "");

// One ASCII digit to its word from `words` (ten entries), each digit after
// the first preceded by `between`.
Fst digitByDigit(const std::vector<std::string>& words, std::string_view between);

// The words `system` gives a value, as numberWords writes them.
std::string spokenValue(const NumberSystem& system, std::uint64_t value);

}  // namespace textnorm::grammars
