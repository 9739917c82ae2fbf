#pragma once

// Spanish number words: "veintiún mil", "un millón", "doscientos un mil";
// a count ending in one agrees with a feminine noun ("veintiuna libras").

#include "textnorm/grammars/common/NumberGrammar.h"

#include <cstdint>
#include <string>

namespace textnorm::grammars::es {

NumberSystem spanishNumbers();

// 1 to 999 ("ciento uno", "cien").
std::string belowThousand(std::uint64_t value);

// The words of a count before a masculine noun ("veintiún", "un") or, with
// `feminine`, a feminine one ("veintiuna", "una").
std::string countWords(std::string words, bool feminine);

// The ordinal of 1 to 100 ("vigésimo primero", "centésimo").
std::string ordinalWord(std::uint64_t value);

// "cero" to "nueve".
const std::vector<std::string>& digitWords();

}  // namespace textnorm::grammars::es
