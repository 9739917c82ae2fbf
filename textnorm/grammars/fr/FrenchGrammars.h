#pragma once

// The stored grammars of French: the classifier (written text to tagged
// tokens whose values are French words) and the verbalizer (one token to its
// spoken words).

#include "textnorm/grammars/en/GrammarAlgebra.h"

namespace textnorm::grammars::fr {

Fst classifier();
Fst verbalizer();

}  // namespace textnorm::grammars::fr
