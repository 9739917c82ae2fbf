#pragma once

// The small algebra the English grammars are written in: byte-level
// transducers (a label is one byte of UTF-8; 0 is epsilon) built from
// strings and tables and combined with OpenFst's operations. Every function
// returns a new transducer and leaves its arguments alone.

#include <fst/vector-fst.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace textnorm::grammars {

using Fst = ::fst::StdVectorFst;
using StringPairs = std::vector<std::pair<std::string, std::string>>;

// Reads `text` and writes it.
Fst accept(std::string_view text);
// Reads `input` and writes `output` (all of the input is read first).
Fst cross(std::string_view input, std::string_view output);
// Reads nothing and writes `output`.
Fst insert(std::string_view output);
// Reads `input` and writes nothing.
Fst erase(std::string_view input);
// Reads one byte from `bytes` and writes it (or nothing when `keep` is false).
Fst oneOf(std::string_view bytes, bool keep = true);
// Reads one byte in [first, last] and writes it.
Fst byteRange(int first, int last);
// Each input of `pairs` to its output; an input listed twice is ambiguous and
// must not be. Built as a trie on the input, then minimized.
Fst table(const StringPairs& pairs);

Fst unite(std::vector<Fst> parts);
Fst sequence(std::vector<Fst> parts);
Fst star(Fst part);
Fst plus(Fst part);
Fst optional(Fst part);
// `part` with `cost` added to every path.
Fst weighted(Fst part, float cost);
// The output of `first` read by `second`.
Fst compose(const Fst& first, const Fst& second);
// Epsilon removal, then determinization and minimization of the pairs of
// labels (paths and costs kept), input-sorted: what the engine matches on.
Fst optimize(Fst part);
// What `part` writes before reading its first byte is written after that
// byte instead: a composition then expands the opening output of a token
// only where the text's next byte lets the token begin. `part` must be free
// of arcs with two epsilon labels.
Fst delayOutput(const Fst& part);
// Only epsilon removal and input sorting (for machines too ambiguous to
// determinize cheaply).
Fst tidy(Fst part);

}  // namespace textnorm::grammars
