#pragma once

// The stored grammars of Chinese: the classifier (written text to tagged
// tokens whose values are Chinese numerals and words) and the verbalizer
// (one token to its spoken words, joined to its neighbours without spaces).

#include "textnorm/grammars/en/GrammarAlgebra.h"

namespace textnorm::grammars::zh {

Fst classifier();
Fst verbalizer();

}  // namespace textnorm::grammars::zh
