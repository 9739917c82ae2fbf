#pragma once

// A loaded grammar: one weighted transducer over UTF-8 bytes in the tropical
// semiring, read once from the library's stored data and never modified.
// Labels are bytes of text (0 is epsilon); weights are costs, the best path
// being the one of least total weight. Shared read-only by every thread.
//
// This header stays free of the transducer facility's types (and valid
// C++17), so that the engine's facility side can read it too.

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace textnorm::fst {

struct GrammarArc {
  int32_t ilabel = 0;
  int32_t olabel = 0;
  float weight = 0;
  int32_t nextstate = 0;
};

// Kept small: a composition reads one of these for every state it reaches.
struct GrammarState {
  // +infinity for a state that is not final.
  float finalWeight = std::numeric_limits<float>::infinity();
  // This state's arcs are arcs[firstArc, firstArc + arcCount) of the grammar.
  uint32_t arcCount = 0;
  uint64_t firstArc = 0;
  uint32_t inputEpsilons = 0;
  uint32_t outputEpsilons = 0;
};

struct Grammar {
  static constexpr int32_t kNoState = -1;

  // kNoState for a grammar without states.
  int32_t start = kNoState;
  std::vector<GrammarState> states;
  // Every state's arcs in their stored order, state after state.
  std::vector<GrammarArc> arcs;
  // The stored properties word, kept as read and not interpreted.
  uint64_t properties = 0;
  // Whether every state's arcs are in non-decreasing input-label order, which
  // lets a composition match them by binary search.
  bool inputLabelSorted = true;

  std::optional<float> finalWeight(int32_t state) const {
    float weight = states[static_cast<size_t>(state)].finalWeight;
    if (weight == std::numeric_limits<float>::infinity()) return std::nullopt;
    return weight;
  }
  const GrammarArc* arcsOf(int32_t state) const { return arcs.data() + states[static_cast<size_t>(state)].firstArc; }
};

}  // namespace textnorm::fst
