#pragma once

// A number after a sign that is read out before it ("§15", "§ 15", "Nº 5"),
// in the grammars of the spaced languages.

#include "textnorm/grammars/en/GrammarAlgebra.h"

namespace textnorm::grammars {

// A cardinal token: one of `signs` (written to its word), optional spaces and
// a number read by `number`, spoken as the sign's word and the number.
Fst numberAfterSign(const StringPairs& signs, const Fst& number);

}  // namespace textnorm::grammars
