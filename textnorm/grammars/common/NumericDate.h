#pragma once

// Dates written in numbers, day first ("13.12.2026", "13/12/2026"), read into
// the same `day`, `month` and `year` fields as a date whose month is written
// as a word, so that both are spoken alike.

#include "textnorm/grammars/en/GrammarAlgebra.h"

#include <string>
#include <vector>

namespace textnorm::grammars {

// Reads a month's number, 1 to 12 with or without a leading zero, and writes
// its name from `names` (twelve, January first).
Fst monthByNumber(const std::vector<std::string>& names);

// The day, month and year fields, in this order, separated twice by the same
// one of `separators`; `day`, `month` and `year` read the digits and write
// the words.
Fst numericDate(const Fst& day, const Fst& month, const Fst& year, const std::vector<std::string>& separators);

}  // namespace textnorm::grammars
