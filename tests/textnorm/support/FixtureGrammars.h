#pragma once

// Small grammars for the text-normalization tests, built with OpenFst and
// loaded through the library's own writer-to-loader path (OpenFst binary,
// gzip member, load_gz). This header shows no OpenFst type, so tests of any
// language standard can use it; FixtureFst.h has the OpenFst side.

#include "textnorm/src/fst/Grammar.h"

#include <string>
#include <vector>

namespace textnorm::testing {

// One path of a grammar: reads `input`, writes `output`, costs `weight`.
struct Rewrite {
  std::string input;
  std::string output;
  float weight = 0;
};

// The grammar that rewrites exactly the listed inputs (one path each, sharing
// only the start state) and reads nothing else.
fst::Grammar rewriteGrammar(const std::vector<Rewrite>& rewrites);

// Every text to itself.
fst::Grammar identityGrammar();

}  // namespace textnorm::testing
