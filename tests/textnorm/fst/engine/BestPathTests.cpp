#include "textnorm/src/fst/engine/BestPath.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace textnorm::fst::engine {
namespace {

constexpr float kNotFinal = ComposedMachine::kNotFinal;

struct StateSpec {
  float finalWeight;
  std::vector<MachineArc> arcs;
};

ComposedMachine machineOf(const std::vector<StateSpec>& states, int32_t start = 0) {
  ComposedMachine machine;
  machine.start = start;
  for (const StateSpec& state : states) {
    machine.addState(state.finalWeight);
    for (const MachineArc& arc : state.arcs) machine.addArc(arc);
  }
  return machine;
}

// A diamond 0 -> {1, 2} -> 3 with equal costs on both sides.
ComposedMachine diamond() {
  return machineOf({
      {kNotFinal, {{'a', 'l', 0, 1}, {'a', 'r', 0, 2}}},
      {kNotFinal, {{'b', 'L', 1, 3}}},
      {kNotFinal, {{'b', 'R', 1, 3}}},
      {0, {}},
  });
}

TEST(BestPath, OrdersStatesByReverseDepthFirstPostOrder) {
  EXPECT_EQ(depthFirstOrder(diamond()), (std::vector<int32_t>{0, 1, 2, 3}));
  // 0 -> 2 -> 1: the order follows arcs, not state numbers; 3 is unreachable.
  const ComposedMachine chain = machineOf({
      {kNotFinal, {{1, 1, 0, 2}}},
      {0, {}},
      {kNotFinal, {{1, 1, 0, 1}}},
      {0, {}},
  });
  EXPECT_EQ(depthFirstOrder(chain), (std::vector<int32_t>{0, 2, 1}));
}

TEST(BestPath, KeepsTheFirstOfEqualDistances) {
  // State 1 is relaxed before state 2, so 3 keeps the path through 1.
  EXPECT_EQ(bestPathOutput(diamond()), "lL");
}

TEST(BestPath, ChoosesTheLowestNumberedOfEqualFinalTotals) {
  const ComposedMachine machine = machineOf({
      {kNotFinal, {{'a', 'x', 0.5f, 2}, {'a', 'y', 0, 1}}},
      {1.0f, {}},
      {0.5f, {}},
  });
  EXPECT_EQ(bestPathOutput(machine), "y");
}

TEST(BestPath, TakesNegativeCostsIntoAccount) {
  const ComposedMachine machine = machineOf({
      {kNotFinal, {{'a', 's', 0, 3}, {'a', 'd', 5, 1}}},
      {kNotFinal, {{0, 'e', -6, 2}}},
      {0, {}},
      {0, {}},
  });
  EXPECT_EQ(bestPathOutput(machine), "de");
}

TEST(BestPath, AnswersNothingWithoutAFiniteFinalTotal) {
  EXPECT_EQ(bestPathOutput(machineOf({{kNotFinal, {{'a', 'a', 0, 1}}}, {kNotFinal, {}}})), std::nullopt);
  EXPECT_EQ(bestPathOutput(ComposedMachine{}), std::nullopt);
}

TEST(BestPath, KeepsOnlyTheLowByteOfOutputLabelsAndSkipsEpsilons) {
  const ComposedMachine machine = machineOf({
      {kNotFinal, {{'a', 0x141, 0, 1}}},
      {kNotFinal, {{'b', 0, 0, 2}}},
      {0, {}},
  });
  EXPECT_EQ(bestPathOutput(machine), "A");
}

TEST(BestPath, SurvivesCycles) {
  // A loop at no cost writing "z" is never taken: equal distances do not
  // replace each other.
  const ComposedMachine zeroLoop = machineOf({
      {kNotFinal, {{'a', 'a', 0, 1}}},
      {0, {{0, 'z', 0, 1}}},
  });
  EXPECT_EQ(bestPathOutput(zeroLoop), "a");
  // A negative cycle would leave the predecessors in a loop: no answer
  // rather than no end.
  const ComposedMachine negativeLoop = machineOf({
      {kNotFinal, {{'a', 'a', 0, 1}}},
      {kNotFinal, {{'b', 'b', 0, 2}}},
      {0, {{0, 'c', -5, 1}}},
  });
  EXPECT_EQ(bestPathOutput(negativeLoop), std::nullopt);
}

}  // namespace
}  // namespace textnorm::fst::engine
