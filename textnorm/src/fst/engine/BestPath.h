#pragma once

// The least-cost path of a composed machine and what it writes: the
// library's own ordering, shortest distance, choice of final state and
// backtracking. Their tie rules decide between paths of equal cost, so they
// are fixed here rather than left to the transducer facility:
//   - states are taken in the reverse post-order of an iterative depth-first
//     search from the start, arcs in stored order;
//   - a distance is replaced only by a strictly smaller one, in one pass;
//   - among final states of equal total cost the lowest-numbered wins.
// For an acyclic machine the order is topological and the pass exact. The
// machines met in practice have cycles only where a grammar loops on arcs
// that read nothing at a non-negative cost; there a lower distance found for
// a state already passed is recorded but not propagated.

#include "textnorm/src/fst/engine/ComposedMachine.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace textnorm::fst::engine {

// Every state reachable from the start, in reverse depth-first post-order.
std::vector<int32_t> depthFirstOrder(const ComposedMachine& machine);

// The output bytes of the best path (the low 8 bits of every non-epsilon
// output label, in path order), not yet checked as UTF-8; nothing when no
// final state has a finite total cost.
std::optional<std::string> bestPathOutput(const ComposedMachine& machine);

}  // namespace textnorm::fst::engine
