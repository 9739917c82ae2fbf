#pragma once

// The Hindi, Japanese and Chinese grammars' own words for numbers, as the
// grammar route's read-back compares them: their spoken-to-written route
// does not write back every reading the grammars give (a score 三対二, a
// version 一点二点三, a whole hour 二十時), so a reading there must say each
// number of what it replaces as the grammars say that number alone.

#include "textnorm/src/tn/SpokenReadBack.h"

namespace textnorm::lib {

const tn::RouteForms& hindi_grammar_forms();
const tn::RouteForms& japanese_grammar_forms();
const tn::RouteForms& chinese_grammar_forms();

}  // namespace textnorm::lib
