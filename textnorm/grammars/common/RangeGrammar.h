#pragma once

// Ranges written with a dash ("1914-1918", "5-10 km", "3–4 Eier") in the
// grammars of the spaced languages: the first end and the dash are one class
// token, spoken as the number and the language's range word, and the class
// token that must follow reads the last end with whatever stands after it (a
// unit, a currency), so no dash is left between number words.

#include "textnorm/grammars/en/GrammarAlgebra.h"

#include <string_view>

namespace textnorm::grammars {

// A cardinal token reading `firstEnd` (digits to words) after an optional
// minus sign (spoken `minus`), then a hyphen or an en dash (with a space on
// each side or none), spoken `word` after the number.
Fst rangeStart(const Fst& firstEnd, std::string_view minus, std::string_view word);

// A cardinal token of three numbers or more joined by hyphens ("90-60-90"),
// each read by `number` and parted by commas: a list, no range. It costs a
// little more than a date or a telephone number of the same digits.
Fst numberList(const Fst& number);

}  // namespace textnorm::grammars
