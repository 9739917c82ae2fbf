#pragma once

// French number words in the traditional spelling: "vingt et un",
// "quatre-vingt-dix-sept", "deux cents", "deux cent mille" but
// "deux cents millions".

#include "textnorm/grammars/common/NumberGrammar.h"

#include <cstdint>
#include <string>

namespace textnorm::grammars::fr {

NumberSystem frenchNumbers();

// 1 to 999; `plural` lets "cents" and "quatre-vingts" take their s when
// nothing follows them but a noun.
std::string belowThousand(std::uint64_t value, bool plural);

// The ordinal of 1 to 999999 ("premier", "vingt et unième", "centième").
std::string ordinalWord(std::uint64_t value);

// "zéro" to "neuf".
const std::vector<std::string>& digitWords();

}  // namespace textnorm::grammars::fr
