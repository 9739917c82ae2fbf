#pragma once

// The stored grammars of German: the classifier (written text to tagged
// tokens whose values are German words, with umlauts and ß) and the
// verbalizer (one token to its spoken words).

#include "textnorm/grammars/en/GrammarAlgebra.h"

namespace textnorm::grammars::de {

Fst classifier();
Fst verbalizer();

}  // namespace textnorm::grammars::de
