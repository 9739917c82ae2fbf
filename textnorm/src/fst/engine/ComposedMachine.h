#pragma once

// A composed machine: the trimmed, epsilon-free composition of a text with a
// grammar, as a plain state table. Valid C++17 and free of the transducer
// facility's types, so both sides of the engine can use it.

#include <cstdint>
#include <limits>
#include <vector>

namespace textnorm::fst::engine {

struct MachineArc {
  int32_t ilabel = 0;
  int32_t olabel = 0;
  float weight = 0;
  int32_t nextstate = 0;
};

struct ComposedMachine {
  static constexpr float kNotFinal = std::numeric_limits<float>::infinity();

  int32_t start = 0;
  // One entry per state: kNotFinal for a state that is not final.
  std::vector<float> finalWeights;
  // State s has arcs[arcStart[s], arcStart[s + 1]); one more entry than states.
  std::vector<uint64_t> arcStart{0};
  std::vector<MachineArc> arcs;

  int32_t stateCount() const { return static_cast<int32_t>(finalWeights.size()); }

  int32_t addState(float finalWeight) {
    finalWeights.push_back(finalWeight);
    arcStart.push_back(arcs.size());
    return stateCount() - 1;
  }
  // Arcs are added to the state added last.
  void addArc(const MachineArc& arc) {
    arcs.push_back(arc);
    ++arcStart.back();
  }
};

}  // namespace textnorm::fst::engine
