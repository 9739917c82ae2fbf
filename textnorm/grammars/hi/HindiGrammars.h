#pragma once

// The stored grammars of Hindi: the classifier (written text to tagged
// tokens whose values are Hindi words in Devanagari), the verbalizer (one
// token to its spoken words) and the post-processor (spacing around marks).

#include "textnorm/grammars/en/GrammarAlgebra.h"

namespace textnorm::grammars::hi {

Fst classifier();
Fst verbalizer();
Fst postprocessor();

}  // namespace textnorm::grammars::hi
