#pragma once

// The French classes of amounts and times, each written as one name token of
// French words: money ("5 €" "cinq euros"), measures ("2,5 kg", "50 %") and
// clock times ("8:15", "20h30" "vingt heures trente").

#include "textnorm/grammars/en/GrammarAlgebra.h"

namespace textnorm::grammars::fr {

// `number` reads a whole number, plain or grouped, to its words.
Fst moneyClass(const Fst& number);
Fst measureClass(const Fst& number);
Fst timeClass();

}  // namespace textnorm::grammars::fr
