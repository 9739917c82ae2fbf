#include "textnorm/src/fst/engine/LinearComposition.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace textnorm::fst::engine {

namespace {

using Status = facility::Composition::Status;

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Pair (position, grammar state) to its number in the composition: open
// addressing with linear probing, kept at most half full. A slot belongs to
// the current composition only when it carries the current generation, so
// the table is emptied in constant time and its memory kept between calls.
class PairNumbers {
 public:
  void reset() {
    if (++generation_ == 0) {
      std::fill(generations_.begin(), generations_.end(), 0);
      generation_ = 1;
    }
    count_ = 0;
    if (keys_.empty()) resize(kInitialSlots);
  }

  // The pair's number; `fresh` is the number given to a pair not seen yet,
  // and `added` tells which happened.
  int32_t find(uint64_t key, int32_t fresh, bool& added) {
    if ((count_ + 1) * 2 > keys_.size()) grow();
    size_t slot = slotOf(key);
    while (generations_[slot] == generation_) {
      if (keys_[slot] == key) {
        added = false;
        return values_[slot];
      }
      slot = (slot + 1) & (keys_.size() - 1);
    }
    generations_[slot] = generation_;
    keys_[slot] = key;
    values_[slot] = fresh;
    ++count_;
    added = true;
    return fresh;
  }

 private:
  static constexpr size_t kInitialSlots = 1024;

  size_t slotOf(uint64_t key) const {
    // Fibonacci hashing spreads neighbouring positions and states.
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15ULL) >> 20) & (keys_.size() - 1);
  }

  void resize(size_t slots) {
    keys_.assign(slots, 0);
    values_.assign(slots, 0);
    generations_.assign(slots, 0);
  }

  void grow() {
    std::vector<uint64_t> oldKeys = std::move(keys_);
    std::vector<int32_t> oldValues = std::move(values_);
    std::vector<uint32_t> oldGenerations = std::move(generations_);
    resize(oldKeys.size() * 2);
    for (size_t i = 0; i < oldKeys.size(); ++i) {
      if (oldGenerations[i] != generation_) continue;
      size_t slot = slotOf(oldKeys[i]);
      while (generations_[slot] == generation_) slot = (slot + 1) & (keys_.size() - 1);
      generations_[slot] = generation_;
      keys_[slot] = oldKeys[i];
      values_[slot] = oldValues[i];
    }
  }

  std::vector<uint64_t> keys_;
  std::vector<int32_t> values_;
  std::vector<uint32_t> generations_;
  uint32_t generation_ = 0;
  size_t count_ = 0;
};

struct Pair {
  uint32_t position;
  int32_t state;
};

// What one composition builds and then drops.
struct Scratch {
  static constexpr size_t kRetainedStates = size_t{1} << 16;

  PairNumbers numbers;
  std::vector<Pair> pairs;
  std::vector<float> finals;
  std::vector<uint64_t> arcStart;
  std::vector<MachineArc> arcs;
  std::vector<uint32_t> incomingStart;
  std::vector<int32_t> incoming;
  std::vector<char> useful;
  std::vector<int32_t> kept;

  void reset() {
    // Memory of a rare long text is given back rather than kept.
    if (pairs.capacity() > kRetainedStates) *this = Scratch{};
    numbers.reset();
    pairs.clear();
    finals.clear();
    arcStart.clear();
    arcs.clear();
  }
};

uint64_t keyOf(uint32_t position, int32_t state) {
  return (static_cast<uint64_t>(position) << 32) | static_cast<uint32_t>(state);
}

}  // namespace

std::optional<facility::Composition> composeLinear(const Grammar& grammar, std::string_view text,
                                                   std::size_t stateBudget) {
  if (!grammar.inputLabelSorted || text.find('\0') != std::string_view::npos ||
      text.size() >= std::numeric_limits<uint32_t>::max()) {
    return std::nullopt;
  }
  facility::Composition result;
  if (grammar.start == Grammar::kNoState) {
    result.status = Status::noPath;
    return result;
  }
  const auto length = static_cast<uint32_t>(text.size());

  // Expansion, in the order states are created. The tables of one thread
  // are kept between its calls, emptied but not freed.
  thread_local Scratch scratch;
  scratch.reset();
  std::vector<Pair>& pairs = scratch.pairs;
  std::vector<float>& finals = scratch.finals;
  std::vector<uint64_t>& arcStart = scratch.arcStart;
  std::vector<MachineArc>& arcs = scratch.arcs;
  PairNumbers& numbers = scratch.numbers;
  pairs.push_back({0, grammar.start});
  arcStart.push_back(0);
  bool added = false;
  numbers.find(keyOf(0, grammar.start), 0, added);
  auto numberOf = [&](uint32_t position, int32_t state) {
    int32_t id = numbers.find(keyOf(position, state), static_cast<int32_t>(pairs.size()), added);
    if (added) pairs.push_back({position, state});
    return id;
  };
  for (size_t next = 0; next < pairs.size(); ++next) {
    const Pair pair = pairs[next];
    const GrammarState& state = grammar.states[static_cast<size_t>(pair.state)];
    finals.push_back(pair.position == length ? state.finalWeight : kInfinity);
    const GrammarArc* first = grammar.arcs.data() + state.firstArc;
    const GrammarArc* end = first + state.arcCount;
    // Arcs reading nothing come first in input-label order.
    const GrammarArc* arc = first;
    for (; arc != end && arc->ilabel == 0; ++arc) {
      if (arc->olabel == 0) return std::nullopt;
      arcs.push_back({0, arc->olabel, arc->weight, numberOf(pair.position, arc->nextstate)});
    }
    if (pair.position < length) {
      const int32_t byte = static_cast<unsigned char>(text[pair.position]);
      arc = std::lower_bound(arc, end, byte, [](const GrammarArc& a, int32_t label) { return a.ilabel < label; });
      for (; arc != end && arc->ilabel == byte; ++arc) {
        arcs.push_back({byte, arc->olabel, arc->weight, numberOf(pair.position + 1, arc->nextstate)});
      }
    }
    arcStart.push_back(arcs.size());
    if (pairs.size() > stateBudget) {
      result.status = Status::overBudget;
      result.expandedStates = pairs.size();
      return result;
    }
  }
  result.expandedStates = pairs.size();

  // Trimming: every state is reached from the start; keep those from which
  // a final state is reached, found backwards over the arcs.
  const size_t stateCount = pairs.size();
  std::vector<uint32_t>& incomingStart = scratch.incomingStart;
  incomingStart.assign(stateCount + 1, 0);
  for (const MachineArc& a : arcs) ++incomingStart[static_cast<size_t>(a.nextstate) + 1];
  for (size_t s = 0; s < stateCount; ++s) incomingStart[s + 1] += incomingStart[s];
  std::vector<int32_t>& incoming = scratch.incoming;
  incoming.resize(arcs.size());
  {
    std::vector<uint32_t> fill(incomingStart.begin(), incomingStart.end() - 1);
    for (size_t s = 0; s < stateCount; ++s) {
      for (uint64_t a = arcStart[s]; a < arcStart[s + 1]; ++a) {
        incoming[fill[static_cast<size_t>(arcs[a].nextstate)]++] = static_cast<int32_t>(s);
      }
    }
  }
  std::vector<char>& useful = scratch.useful;
  useful.assign(stateCount, 0);
  std::vector<int32_t> stack;
  for (size_t s = 0; s < stateCount; ++s) {
    if (finals[s] != kInfinity) {
      useful[s] = 1;
      stack.push_back(static_cast<int32_t>(s));
    }
  }
  while (!stack.empty()) {
    const auto s = static_cast<size_t>(stack.back());
    stack.pop_back();
    for (uint32_t i = incomingStart[s]; i < incomingStart[s + 1]; ++i) {
      const auto from = static_cast<size_t>(incoming[i]);
      if (!useful[from]) {
        useful[from] = 1;
        stack.push_back(static_cast<int32_t>(from));
      }
    }
  }
  if (!useful[0]) {
    result.status = Status::noPath;
    return result;
  }
  std::vector<int32_t>& kept = scratch.kept;
  kept.assign(stateCount, -1);
  int32_t keptCount = 0;
  for (size_t s = 0; s < stateCount; ++s) {
    if (useful[s]) kept[s] = keptCount++;
  }
  ComposedMachine& machine = result.machine;
  machine.start = 0;
  machine.finalWeights.reserve(static_cast<size_t>(keptCount));
  machine.arcStart.reserve(static_cast<size_t>(keptCount) + 1);
  for (size_t s = 0; s < stateCount; ++s) {
    if (!useful[s]) continue;
    machine.addState(finals[s]);
    for (uint64_t a = arcStart[s]; a < arcStart[s + 1]; ++a) {
      MachineArc arc = arcs[a];
      const int32_t target = kept[static_cast<size_t>(arc.nextstate)];
      if (target < 0) continue;
      arc.nextstate = target;
      machine.addArc(arc);
    }
  }
  result.status = Status::composed;
  return result;
}

}  // namespace textnorm::fst::engine
