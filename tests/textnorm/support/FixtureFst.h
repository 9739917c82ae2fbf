#pragma once

// The OpenFst side of the test fixtures: for tests built as C++17 that shape
// their grammars arc by arc.

#include "tests/textnorm/support/FixtureGrammars.h"

#include <fst/vector-fst.h>

#include <string>
#include <vector>

namespace textnorm::testing {

// The paths of `rewrites` from one start state; each path's arcs pair the
// input's bytes with the output's, padding the shorter side with epsilons;
// the weight sits on the final state. Arcs sorted by input label.
::fst::StdVectorFst rewriteFst(const std::vector<Rewrite>& rewrites);

// `grammar` (input labels sorted or not) as the library loads it.
fst::Grammar loadedGrammar(const ::fst::StdVectorFst& grammar);

// `grammar` as a stored member named `fileName`.
std::string memberOf(const ::fst::StdVectorFst& grammar, const std::string& fileName = "fixture.fst");

}  // namespace textnorm::testing
