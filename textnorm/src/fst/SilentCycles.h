#pragma once

// Whether a grammar can loop without reading or writing anything at a
// negative total cost. Removing such arcs from a composition looks for the
// least cost over ever longer loops and never finishes, so a grammar that
// holds one cannot be applied; the loader refuses it as damaged.

#include "textnorm/src/fst/Grammar.h"

namespace textnorm::fst {

// True when some cycle of arcs with input and output label 0 has a total
// weight below zero. Linear in the arcs when no such arc costs less than
// zero; otherwise a relaxation over the silent arcs alone.
bool hasNegativeSilentCycle(const Grammar& grammar);

}  // namespace textnorm::fst
