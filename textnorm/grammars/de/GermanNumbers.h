#pragma once

// German number words: numbers below a million are one word
// ("zweitausendeinhundertfünfzig"), millions and above separate words
// ("zwei Millionen dreihunderttausend").

#include "textnorm/grammars/common/NumberGrammar.h"

#include <cstdint>
#include <string>

namespace textnorm::grammars::de {

NumberSystem germanNumbers();

// The words of 1 to 999, with `one` for a final 1 ("eins" alone, "ein"
// before a scale word).
std::string belowThousand(std::uint64_t value, std::string_view one);

// The ordinal of 1 to 999999 in its base form ("dritte", "einundzwanzigste",
// "hunderterste").
std::string ordinalWord(std::uint64_t value);

// The year 1100 to 1999 in hundreds ("neunzehnhundertneunundneunzig"), any
// other year as its number.
std::string yearWords(std::uint64_t year);

// "null" to "neun".
const std::vector<std::string>& digitWords();

}  // namespace textnorm::grammars::de
