#pragma once

// The three stored grammars of English: the classifier (written text to
// tagged tokens), the verbalizer (one token's serialisation to spoken words)
// and the post-processor (spacing around punctuation in the joined result).

#include "textnorm/grammars/en/GrammarAlgebra.h"

namespace textnorm::grammars::en {

Fst classifier();
Fst verbalizer();
Fst postprocessor();

}  // namespace textnorm::grammars::en
