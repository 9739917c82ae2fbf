#pragma once

// The composition of a text's linear acceptor with a grammar, computed
// directly on the loaded grammar's arrays: a state of the composition is a
// pair (position in the text, grammar state); from it the grammar's arcs
// that read nothing stay at the position and those that read the text's next
// byte move past it. Without the general facility's caching, matchers and
// filters, a sentence costs a few microseconds per state instead of many.
//
// It answers only when the composed machine it builds is the one the general
// composition would give before epsilon removal and needs no such removal:
// a grammar arc that reads and writes nothing, or a text byte 0, leaves the
// text to the general composition (nothing is answered).

#include "textnorm/src/fst/Grammar.h"
#include "textnorm/src/fst/openfst/Composition.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace textnorm::fst::engine {

// Expanded from the start position by position (each position's states,
// those reached by arcs reading nothing included, before the next's),
// numbered as they are created, stopped past `stateBudget` states, trimmed
// to the states on a path from the start to a final state (kept in their
// order). Reentrant.
std::optional<facility::Composition> composeLinear(const Grammar& grammar, std::string_view text,
                                                   std::size_t stateBudget);

}  // namespace textnorm::fst::engine
