#pragma once

// The stored grammars of Spanish: the classifier (written text to tagged
// tokens whose values are Spanish words, with their accents) and the
// verbalizer (one token to its spoken words).

#include "textnorm/grammars/en/GrammarAlgebra.h"

namespace textnorm::grammars::es {

Fst classifier();
Fst verbalizer();

}  // namespace textnorm::grammars::es
