#include "textnorm/src/fst/SilentCycles.h"

#include <cstddef>
#include <vector>

namespace textnorm::fst {

namespace {

bool isSilent(const GrammarArc& arc) { return arc.ilabel == 0 && arc.olabel == 0; }

}  // namespace

bool hasNegativeSilentCycle(const Grammar& grammar) {
  struct Edge {
    int32_t from;
    int32_t to;
    float weight;
  };
  std::vector<Edge> silent;
  bool anyNegative = false;
  for (size_t s = 0; s < grammar.states.size(); ++s) {
    const GrammarArc* arcs = grammar.arcsOf(static_cast<int32_t>(s));
    for (uint64_t a = 0; a < grammar.states[s].arcCount; ++a) {
      if (!isSilent(arcs[a])) continue;
      silent.push_back({static_cast<int32_t>(s), arcs[a].nextstate, arcs[a].weight});
      anyNegative = anyNegative || arcs[a].weight < 0;
    }
  }
  if (!anyNegative) return false;

  // Bellman-Ford from a source joined to every state at cost 0: distances
  // settle within as many rounds as there are states unless a negative cycle
  // keeps lowering them.
  std::vector<float> distance(grammar.states.size(), 0.0f);
  for (size_t round = 0; round <= grammar.states.size(); ++round) {
    bool lowered = false;
    for (const Edge& edge : silent) {
      const float through = distance[static_cast<size_t>(edge.from)] + edge.weight;
      if (through < distance[static_cast<size_t>(edge.to)]) {
        distance[static_cast<size_t>(edge.to)] = through;
        lowered = true;
      }
    }
    if (!lowered) return false;
  }
  return true;
}

}  // namespace textnorm::fst
