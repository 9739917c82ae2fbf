/*
 * These tests cover hasNegativeSilentCycle. It must report a cycle only when every arc on it has
 * input and output label 0 and the weights sum below zero. grammarOf builds the Grammar by hand,
 * giving each state an arcCount and a firstArc offset into the flat arcs array. This tests the
 * check without loading any binary.
 */
#include "textnorm/src/fst/SilentCycles.h"

#include <gtest/gtest.h>

#include <vector>

namespace textnorm::fst {
namespace {

struct Arc {
  int32_t from;
  int32_t ilabel;
  int32_t olabel;
  float weight;
  int32_t to;
};

// A grammar of `stateCount` states holding `arcs` (given state by state).
Grammar grammarOf(size_t stateCount, const std::vector<Arc>& arcs) {
  Grammar grammar;
  grammar.start = 0;
  grammar.states.resize(stateCount);
  for (size_t s = 0; s < stateCount; ++s) {
    // A state's arcs are stored together, so firstArc is the arc count so far and the state's arcs
    // follow it. Arcs whose from is not s are skipped on this pass.
    grammar.states[s].firstArc = grammar.arcs.size();
    for (const Arc& arc : arcs) {
      if (arc.from != static_cast<int32_t>(s)) continue;
      grammar.arcs.push_back({arc.ilabel, arc.olabel, arc.weight, arc.to});
      ++grammar.states[s].arcCount;
    }
  }
  return grammar;
}

TEST(SilentCycles, OnlyALoopThatReadsAndWritesNothingAtANegativeTotalCounts) {
  struct Case {
    const char* label;
    size_t states;
    std::vector<Arc> arcs;
    bool expected;
  };
  // The two-state silent cycle costing exactly nothing sums −1 + 1 = 0, which is not negative. The
  // three-state cycle 1→2→3→1 sums 1 − 3 + 1 = −1. A label on any arc of a loop breaks the
  // silence. The −2.4e21 loop must still be found next to an ordinary arc.
  const Case cases[] = {
      {"no arcs", 1, {}, false},
      {"negative silent arc on no cycle", 2, {{0, 0, 0, -1.0f, 1}, {1, 'a', 'a', 0.0f, 0}}, false},
      {"silent cycle with a positive total", 2, {{0, 0, 0, -1.0f, 1}, {1, 0, 0, 2.0f, 0}}, false},
      {"silent cycle costing exactly nothing", 2, {{0, 0, 0, -1.0f, 1}, {1, 0, 0, 1.0f, 0}}, false},
      {"negative loop that reads", 1, {{0, 'a', 0, -5.0f, 0}}, false},
      {"negative loop that writes", 1, {{0, 0, 'x', -5.0f, 0}}, false},
      {"negative silent self-loop", 1, {{0, 0, 0, -0.5f, 0}}, true},
      {"huge negative silent self-loop", 2, {{0, 0, 0, -2.4e21f, 0}, {0, 'b', 'B', 1.0f, 1}}, true},
      {"negative silent cycle through three states", 4,
       {{0, 'a', 'a', 0.0f, 1}, {1, 0, 0, 1.0f, 2}, {2, 0, 0, -3.0f, 3}, {3, 0, 0, 1.0f, 1}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(hasNegativeSilentCycle(grammarOf(c.states, c.arcs)), c.expected);
  }
}

}  // namespace
}  // namespace textnorm::fst
