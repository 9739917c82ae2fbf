#pragma once

// Pieces of the tagged-token text the English classifier writes and the
// verbalizer reads (one top-level `tokens` field per token).

#include "textnorm/grammars/en/GrammarAlgebra.h"

#include <string_view>
#include <vector>

namespace textnorm::grammars::en {

// Writes `name: "<what value writes>" `.
Fst field(std::string_view name, Fst value);
// Writes `preserve_order: true `.
Fst preserveOrder();
// Writes `tokens { <cls> { <fields> } } `.
Fst classToken(std::string_view cls, std::vector<Fst> fields);
// Writes `tokens { name: "<what value writes>" } `.
Fst nameToken(Fst value);

// The serialisation the driver makes of one field, to be read: erases
// `name: "`, then reads the value through `value`, then erases `" `.
Fst readField(std::string_view name, Fst value);
// Erases `preserve_order: true `.
Fst readPreserveOrder();
// Erases ` tokens {  <cls> { `, reads `fields`, erases `  }  } `.
Fst readClassToken(std::string_view cls, Fst fields);

}  // namespace textnorm::grammars::en
