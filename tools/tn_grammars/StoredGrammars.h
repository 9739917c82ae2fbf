#pragma once

// The grammars the text-normalization library stores: English has its own
// (textnorm/grammars/en); the other languages have passthrough grammars for
// now. A classifier or verbalizer with no accepting path leaves every text to
// the driver's fallback (the text comes back unchanged); a post-processor is
// the identity on every byte.

#include <fst/vector-fst.h>

#include <string>
#include <vector>

namespace textnorm::tools {

struct NamedGrammar {
  std::string fileName;  // "<language>_<role>.fst"
  ::fst::StdVectorFst grammar;
};

// The sixteen grammars: classify and verbalize for en, de, es, fr, hi, ja,
// zh, and postprocess for en and hi.
std::vector<NamedGrammar> storedGrammars();

}  // namespace textnorm::tools
