#pragma once

// The stored grammars of Japanese: the classifier (written text to tagged
// tokens whose values are kanji numerals) and the verbalizer (one token to
// its spoken form); tokens are joined without spaces.

#include "textnorm/grammars/en/GrammarAlgebra.h"

namespace textnorm::grammars::ja {

Fst classifier();
Fst verbalizer();

}  // namespace textnorm::grammars::ja
