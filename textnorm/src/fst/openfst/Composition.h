#pragma once

// The engine's use of the transducer facility (OpenFst): compose a text with
// a grammar lazily, expand the reachable part, trim it and remove epsilon
// arcs. This header shows none of the facility's types; its implementation
// is the only part of the engine built against the facility's headers.

#include "textnorm/src/fst/Grammar.h"
#include "textnorm/src/fst/engine/ComposedMachine.h"

#include <cstddef>
#include <string_view>

namespace textnorm::fst::facility {

struct Composition {
  enum class Status {
    composed,    // `machine` holds at least the start state
    noPath,      // no path of the grammar reads the whole text
    failed,      // the facility reported an error
    overBudget,  // the expansion passed the state budget and was stopped
  };
  Status status = Status::noPath;
  // States of the composition expanded before trimming (what the budget counts).
  std::size_t expandedStates = 0;
  engine::ComposedMachine machine;
};

// The composition of the linear acceptor of `text` (one arc per byte) with
// `grammar`, expanded state by state from its start, stopped once it would
// hold more than `stateBudget` states; then trimmed to the states that lie on
// a path from the start to a final state, and freed of arcs whose input and
// output are both epsilon. States of the result are numbered as the
// composition created them, arcs keep its order. Reentrant.
Composition composeTrimmed(const Grammar& grammar, std::string_view text, std::size_t stateBudget);

}  // namespace textnorm::fst::facility
