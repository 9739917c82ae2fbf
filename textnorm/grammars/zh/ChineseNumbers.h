#pragma once

// Chinese numerals: digits in groups of four, each group spoken with 千, 百
// and 十 and closed by its group word (万, 亿); a run of zeros inside a
// number is said once as 零, zeros at the end of a group not at all.

#include "textnorm/grammars/en/GrammarAlgebra.h"

#include <cstdint>
#include <string>

namespace textnorm::grammars::zh {

// The words of one group, 1 to 9999. `leading` is true for the first group
// of a number, which says 10 to 19 as 十 to 十九 rather than 一十 to 一十九.
std::string groupWords(std::uint64_t value, bool leading);

// The words of 1 to 999999999999 as numberWords reads them ("0" is 零).
std::string numberText(std::uint64_t value);

// Written integers without sign, 0 to 999999999999, without leading zero,
// plain or with commas between groups of three, to their numerals.
const Fst& number();

// Each ASCII digit to its numeral, 0 written as `zero` (零 in a decimal, 〇
// in a year said digit by digit).
Fst digitByDigit(std::string_view zero);

}  // namespace textnorm::grammars::zh
