#pragma once

// The amount before a currency or unit name, as the money and measure passes
// read it: number words, or number words, "दशमलव" and digit words.

#include "textnorm/src/itn/hi/Passes.h"

#include <optional>
#include <string>

namespace textnorm::itn::hi {

// "{}.{}" in Devanagari digits when the words hold "दशमलव" after one or
// more number words and before one or more digit words; nothing otherwise.
std::optional<std::string> decimalAmount(Words words);

// The whole text, or, for the first plain form, the decimal form above, else
// the value of the words when all are number words.
std::optional<std::string> spokenAmount(Words words);

}  // namespace textnorm::itn::hi
