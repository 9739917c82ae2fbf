/*
 * Finds the least-cost accepting path of a composed machine and spells out its output.
 * depthFirstOrder lists the states reachable from start in reverse post-order. bestPathOutput
 * relaxes every arc once in that order, picks the state with the least distance plus final weight,
 * and walks predecessor links back, collecting output labels. On a machine without cycles that
 * order is topological, so this single pass settles every distance.
 */
#include "textnorm/src/fst/engine/BestPath.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace textnorm::fst::engine {

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Marks a state with no recorded arc into it: the start, and every unreached state.
constexpr int32_t kNoPredecessor = -1;

struct Predecessor {
  int32_t state = kNoPredecessor;
  int32_t olabel = 0;
};

}  // namespace

std::vector<int32_t> depthFirstOrder(const ComposedMachine& machine) {
  std::vector<int32_t> postOrder;
  const int32_t stateCount = machine.stateCount();
  if (machine.start < 0 || machine.start >= stateCount) return postOrder;
  postOrder.reserve(static_cast<size_t>(stateCount));
  std::vector<bool> visited(static_cast<size_t>(stateCount), false);
  // (state, expanded): an expanded entry is popped once all it pushed is done.
  std::vector<std::pair<int32_t, bool>> stack{{machine.start, false}};
  while (!stack.empty()) {
    auto [state, expanded] = stack.back();
    stack.pop_back();
    if (expanded) {
      postOrder.push_back(state);
      continue;
    }
    // A state can be pushed several times before its first pop; only that first pop expands it.
    if (visited[static_cast<size_t>(state)]) continue;
    visited[static_cast<size_t>(state)] = true;
    stack.emplace_back(state, true);
    for (uint64_t a = machine.arcStart[static_cast<size_t>(state)]; a < machine.arcStart[static_cast<size_t>(state) + 1];
         ++a) {
      int32_t next = machine.arcs[a].nextstate;
      if (!visited[static_cast<size_t>(next)]) stack.emplace_back(next, false);
    }
  }
  // For example, 0 → 1 → 2 gives post-order 2, 1, 0, reversed to 0, 1, 2, so each state comes
  // before the states its arcs lead to.
  std::reverse(postOrder.begin(), postOrder.end());
  return postOrder;
}

std::optional<std::string> bestPathOutput(const ComposedMachine& machine) {
  const auto stateCount = static_cast<size_t>(machine.stateCount());
  std::vector<float> distance(stateCount, kInfinity);
  std::vector<Predecessor> predecessor(stateCount);
  if (machine.start < 0 || static_cast<size_t>(machine.start) >= stateCount) return std::nullopt;
  distance[static_cast<size_t>(machine.start)] = 0;

  for (int32_t state : depthFirstOrder(machine)) {
    float base = distance[static_cast<size_t>(state)];
    // Unreached states are skipped; their infinite distance can lower nothing.
    if (base == kInfinity) continue;
    for (uint64_t a = machine.arcStart[static_cast<size_t>(state)]; a < machine.arcStart[static_cast<size_t>(state) + 1];
         ++a) {
      const MachineArc& arc = machine.arcs[a];
      float candidate = base + arc.weight;
      auto next = static_cast<size_t>(arc.nextstate);
      if (candidate < distance[next]) {
        distance[next] = candidate;
        predecessor[next] = {state, arc.olabel};
      }
    }
  }

  int32_t best = kNoPredecessor;
  float bestTotal = kInfinity;
  for (size_t s = 0; s < stateCount; ++s) {
    // Example: distances 3 and 1 with final weights infinity and 4 give totals infinity and 5, so
    // the second state wins. Infinite totals never win, and ties keep the lower state number.
    float total = distance[s] + machine.finalWeights[s];
    if (total < bestTotal) {
      bestTotal = total;
      best = static_cast<int32_t>(s);
    }
  }
  if (best == kNoPredecessor) return std::nullopt;

  std::string bytes;
  // A machine with a negative cycle could leave a loop of predecessors; a
  // path never has more arcs than the machine has states.
  size_t steps = 0;
  // The walk stops at the first state without a predecessor. That is the start, unless some arc
  // lowered the start's distance below zero; if best is the start, the output is empty.
  for (int32_t state = best; predecessor[static_cast<size_t>(state)].state != kNoPredecessor;
       state = predecessor[static_cast<size_t>(state)].state) {
    if (++steps > stateCount) return std::nullopt;
    int32_t olabel = predecessor[static_cast<size_t>(state)].olabel;
    // Label 0 writes nothing; any other label gives one byte, its low 8 bits.
    if (olabel != 0) bytes.push_back(static_cast<char>(olabel & 0xFF));
  }
  // Bytes were gathered from the last arc back to the first.
  std::reverse(bytes.begin(), bytes.end());
  return bytes;
}

}  // namespace textnorm::fst::engine
