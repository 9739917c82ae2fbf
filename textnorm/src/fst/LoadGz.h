#pragma once

// Reading one stored grammar: a gzip member holding a transducer in the
// OpenFst binary format (vector representation, arc type "standard", file
// version 2 or later).

#include "textnorm/src/fst/Grammar.h"

#include <optional>
#include <string>
#include <string_view>

namespace textnorm::fst {

// Either the loaded grammar or the reason the member could not be read.
struct GrammarLoad {
  std::optional<Grammar> grammar;
  // Empty when `grammar` is present. Otherwise "bundled grammar is valid
  // gzip: " or "bundled grammar is valid OpenFST binary: " followed by what
  // the decoder or the reader found.
  std::string error;
};

// Decompresses and reads one gzip member. Damaged data gives an error, never a
// half-read grammar; only running out of memory throws (std::bad_alloc). A
// grammar that could loop silently at a negative cost (see SilentCycles.h) is
// damaged too: no text could be applied to it. So is one with a weight that is
// no cost (NaN or minus infinity), which no best path could be chosen by.
GrammarLoad load_gz(std::string_view member);

}  // namespace textnorm::fst
