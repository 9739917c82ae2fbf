#include "textnorm/src/fst/engine/LinearComposition.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace textnorm::fst::engine {

namespace {

using Status = facility::Composition::Status;

constexpr float kNotFinal = std::numeric_limits<float>::infinity();

// Grammar state to its number in the composition, for the states of one
// text position: open addressing with linear probing, kept at most half
// full. A slot is in use only when it carries the current generation, so the
// map is emptied in constant time and its memory kept between positions.
class StateNumbers {
 public:
  void reset() {
    if (++generation_ == 0) {
      std::fill(generations_.begin(), generations_.end(), 0);
      generation_ = 1;
    }
    count_ = 0;
    if (keys_.empty()) resize(kInitialSlots);
  }

  // The state's number; `fresh` is the number given to a state not seen
  // yet, and `added` tells which happened.
  int32_t find(int32_t key, int32_t fresh, bool& added) {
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
  static constexpr size_t kInitialSlots = 256;

  size_t slotOf(int32_t key) const {
    // Fibonacci hashing spreads neighbouring states.
    return static_cast<size_t>((static_cast<uint64_t>(static_cast<uint32_t>(key)) * 0x9E3779B97F4A7C15ULL) >> 32) &
           (keys_.size() - 1);
  }

  void resize(size_t slots) {
    keys_.assign(slots, 0);
    values_.assign(slots, 0);
    generations_.assign(slots, 0);
  }

  void grow() {
    std::vector<int32_t> oldKeys = std::move(keys_);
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

  std::vector<int32_t> keys_;
  std::vector<int32_t> values_;
  std::vector<uint32_t> generations_;
  uint32_t generation_ = 0;
  size_t count_ = 0;
};

// What one composition builds and then drops.
struct Scratch {
  static constexpr size_t kRetainedStates = size_t{1} << 16;

  StateNumbers here;  // the states at the position being expanded
  StateNumbers ahead;  // those at the next position
  std::vector<int32_t> queue;
  std::vector<int32_t> nextQueue;
  std::vector<int32_t> grammarStates;  // by number
  std::vector<float> finals;
  std::vector<std::pair<uint32_t, uint32_t>> arcRanges;
  std::vector<MachineArc> arcs;
  std::vector<uint32_t> incomingStart;
  std::vector<uint32_t> fill;
  std::vector<int32_t> incoming;
  std::vector<char> useful;
  std::vector<int32_t> stack;
  std::vector<int32_t> kept;

  void reset() {
    // Memory of a rare long text is given back rather than kept.
    if (grammarStates.capacity() > kRetainedStates) *this = Scratch{};
    here.reset();
    ahead.reset();
    queue.clear();
    nextQueue.clear();
    grammarStates.clear();
    finals.clear();
    arcRanges.clear();
    arcs.clear();
  }
};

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

  // Expansion, position by position: the states at one position, those
  // reached through arcs that read nothing included, before those at the
  // next. States are numbered as they are created. The tables of one thread
  // are kept between its calls, emptied but not freed.
  thread_local Scratch scratch;
  scratch.reset();
  std::vector<float>& finals = scratch.finals;
  std::vector<MachineArc>& arcs = scratch.arcs;
  bool added = false;
  auto create = [&](int32_t state, StateNumbers& numbers, std::vector<int32_t>& queue) {
    const int32_t id = numbers.find(state, static_cast<int32_t>(scratch.grammarStates.size()), added);
    if (added) {
      scratch.grammarStates.push_back(state);
      finals.push_back(kNotFinal);
      scratch.arcRanges.emplace_back(0, 0);
      queue.push_back(id);
    }
    return id;
  };
  create(grammar.start, scratch.here, scratch.queue);
  for (uint32_t position = 0;; ++position) {
    const bool atEnd = position == length;
    const int32_t byte = atEnd ? -1 : static_cast<unsigned char>(text[position]);
    for (size_t next = 0; next < scratch.queue.size(); ++next) {
      const int32_t id = scratch.queue[next];
      const GrammarState& state = grammar.states[static_cast<size_t>(scratch.grammarStates[static_cast<size_t>(id)])];
      if (atEnd) finals[static_cast<size_t>(id)] = state.finalWeight;
      const auto begin = static_cast<uint32_t>(arcs.size());
      const GrammarArc* arc = grammar.arcs.data() + state.firstArc;
      const GrammarArc* end = arc + state.arcCount;
      // Arcs reading nothing come first in input-label order.
      for (; arc != end && arc->ilabel == 0; ++arc) {
        if (arc->olabel == 0) return std::nullopt;
        arcs.push_back({0, arc->olabel, arc->weight, create(arc->nextstate, scratch.here, scratch.queue)});
      }
      if (!atEnd) {
        arc = std::lower_bound(arc, end, byte, [](const GrammarArc& a, int32_t label) { return a.ilabel < label; });
        for (; arc != end && arc->ilabel == byte; ++arc) {
          arcs.push_back({byte, arc->olabel, arc->weight, create(arc->nextstate, scratch.ahead, scratch.nextQueue)});
        }
      }
      scratch.arcRanges[static_cast<size_t>(id)] = {begin, static_cast<uint32_t>(arcs.size())};
      if (scratch.grammarStates.size() > stateBudget) {
        result.status = Status::overBudget;
        result.expandedStates = scratch.grammarStates.size();
        return result;
      }
    }
    if (atEnd || scratch.nextQueue.empty()) break;
    std::swap(scratch.queue, scratch.nextQueue);
    scratch.nextQueue.clear();
    std::swap(scratch.here, scratch.ahead);
    scratch.ahead.reset();
  }
  result.expandedStates = scratch.grammarStates.size();

  // Trimming: every state is reached from the start; keep those from which
  // a final state is reached, found backwards over the arcs.
  const size_t stateCount = scratch.grammarStates.size();
  const auto& ranges = scratch.arcRanges;
  std::vector<uint32_t>& incomingStart = scratch.incomingStart;
  incomingStart.assign(stateCount + 1, 0);
  for (const MachineArc& a : arcs) ++incomingStart[static_cast<size_t>(a.nextstate) + 1];
  for (size_t s = 0; s < stateCount; ++s) incomingStart[s + 1] += incomingStart[s];
  std::vector<int32_t>& incoming = scratch.incoming;
  incoming.resize(arcs.size());
  std::vector<uint32_t>& fill = scratch.fill;
  fill.assign(incomingStart.begin(), incomingStart.end() - 1);
  for (size_t s = 0; s < stateCount; ++s) {
    for (uint32_t a = ranges[s].first; a < ranges[s].second; ++a) {
      incoming[fill[static_cast<size_t>(arcs[a].nextstate)]++] = static_cast<int32_t>(s);
    }
  }
  std::vector<char>& useful = scratch.useful;
  useful.assign(stateCount, 0);
  std::vector<int32_t>& stack = scratch.stack;
  stack.clear();
  for (size_t s = 0; s < stateCount; ++s) {
    if (finals[s] != kNotFinal) {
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
    for (uint32_t a = ranges[s].first; a < ranges[s].second; ++a) {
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
