/*
 * Builds weighted byte transducers with OpenFst's standard arcs, where label 0 is epsilon and a
 * byte's label is its unsigned value. Leaf builders (accept, cross, oneOf, byteRange, table) make
 * small machines from strings, and unite, sequence, star, plus, optional, weighted and compose
 * combine them. optimize encodes each arc's labels and weight into one label so that any
 * transducer can be determinized and minimized as an acceptor. delayOutput moves output written
 * before the first read byte onto that byte's arc, and tidy only trims and input-sorts.
 */
#include "textnorm/grammars/en/GrammarAlgebra.h"

#include <fst/arcsort.h>
#include <fst/closure.h>
#include <fst/compose.h>
#include <fst/concat.h>
#include <fst/connect.h>
#include <fst/determinize.h>
#include <fst/encode.h>
#include <fst/minimize.h>
#include <fst/rmepsilon.h>
#include <fst/union.h>

#include <map>
#include <stdexcept>

namespace textnorm::grammars {

namespace {

using Arc = ::fst::StdArc;
using Weight = Arc::Weight;
using StateId = Arc::StateId;

// Casting through unsigned char maps bytes above 127 to labels 128 to 255 rather than to negative
// labels.
int byteLabel(char c) { return static_cast<unsigned char>(c); }

// Epsilon removal is costly even where there is nothing to remove (it
// computes distances from every state), and most machines given to it have
// no arc reading and writing nothing: those only need their useless states
// dropped.
void removeSilentArcs(Fst& machine) {
  // The first arc with both labels epsilon triggers full epsilon removal; if no such arc exists,
  // Connect only drops states off every start-to-final path.
  for (StateId s = 0; s < machine.NumStates(); ++s) {
    for (::fst::ArcIterator<Fst> arcs(machine, s); !arcs.Done(); arcs.Next()) {
      if (arcs.Value().ilabel == 0 && arcs.Value().olabel == 0) {
        ::fst::RmEpsilon(&machine);
        return;
      }
    }
  }
  ::fst::Connect(&machine);
}

// A chain from `from` reading `input` (writing nothing) and then writing
// `output`; returns the chain's last state.
StateId chain(Fst& machine, StateId from, std::string_view input, std::string_view output) {
  // Input arcs write epsilon and output arcs read epsilon, so cross("ab", "x") yields a:ε, b:ε,
  // ε:x; with both strings empty it returns `from` itself.
  StateId state = from;
  for (char c : input) {
    const StateId next = machine.AddState();
    machine.AddArc(state, Arc(byteLabel(c), 0, Weight::One(), next));
    state = next;
  }
  for (char c : output) {
    const StateId next = machine.AddState();
    machine.AddArc(state, Arc(0, byteLabel(c), Weight::One(), next));
    state = next;
  }
  return state;
}

}  // namespace

// An empty text gives one start state that is also final, matching only the empty string; sequence
// and optional rely on this.
Fst accept(std::string_view text) {
  Fst machine;
  StateId state = machine.AddState();
  machine.SetStart(state);
  for (char c : text) {
    const StateId next = machine.AddState();
    machine.AddArc(state, Arc(byteLabel(c), byteLabel(c), Weight::One(), next));
    state = next;
  }
  machine.SetFinal(state, Weight::One());
  return machine;
}

Fst cross(std::string_view input, std::string_view output) {
  Fst machine;
  const StateId start = machine.AddState();
  machine.SetStart(start);
  machine.SetFinal(chain(machine, start, input, output), Weight::One());
  return machine;
}

Fst insert(std::string_view output) { return cross("", output); }

Fst erase(std::string_view input) { return cross(input, ""); }

Fst oneOf(std::string_view bytes, bool keep) {
  Fst machine;
  const StateId start = machine.AddState();
  const StateId end = machine.AddState();
  machine.SetStart(start);
  machine.SetFinal(end, Weight::One());
  // With keep false each byte is read and erased; a repeated byte adds a parallel arc.
  for (char c : bytes) machine.AddArc(start, Arc(byteLabel(c), keep ? byteLabel(c) : 0, Weight::One(), end));
  return machine;
}

Fst byteRange(int first, int last) {
  Fst machine;
  const StateId start = machine.AddState();
  const StateId end = machine.AddState();
  machine.SetStart(start);
  machine.SetFinal(end, Weight::One());
  // With first greater than last no arc is added, so the machine matches nothing.
  for (int byte = first; byte <= last; ++byte) machine.AddArc(start, Arc(byte, byte, Weight::One(), end));
  return machine;
}

// Inputs share a trie: `children` maps a state and byte to its child, so {"ab","1"} and {"ac","2"}
// share the arc for a, and each pair then gets its own output chain to a new final state.
Fst table(const StringPairs& pairs) {
  Fst machine;
  const StateId root = machine.AddState();
  machine.SetStart(root);
  std::map<std::pair<StateId, int>, StateId> children;
  for (const auto& [input, output] : pairs) {
    StateId state = root;
    for (char c : input) {
      // The placeholder 0 is replaced by a new state only when the key was just inserted; an
      // existing child is reused.
      auto [it, added] = children.try_emplace({state, byteLabel(c)}, 0);
      if (added) {
        it->second = machine.AddState();
        machine.AddArc(state, Arc(byteLabel(c), 0, Weight::One(), it->second));
      }
      state = it->second;
    }
    machine.SetFinal(chain(machine, state, "", output), Weight::One());
  }
  return optimize(std::move(machine));
}

Fst unite(std::vector<Fst> parts) {
  // An empty list throws, since there is no first machine to unite the others into.
  if (parts.empty()) throw std::logic_error("unite of nothing");
  Fst machine = std::move(parts.front());
  for (std::size_t i = 1; i < parts.size(); ++i) ::fst::Union(&machine, parts[i]);
  return machine;
}

Fst sequence(std::vector<Fst> parts) {
  // An empty list yields the empty-string acceptor, which leaves any sequence it joins unchanged.
  if (parts.empty()) return accept("");
  Fst machine = std::move(parts.front());
  for (std::size_t i = 1; i < parts.size(); ++i) ::fst::Concat(&machine, parts[i]);
  return machine;
}

Fst star(Fst part) {
  ::fst::Closure(&part, ::fst::CLOSURE_STAR);
  return part;
}

Fst plus(Fst part) {
  ::fst::Closure(&part, ::fst::CLOSURE_PLUS);
  return part;
}

Fst optional(Fst part) { return unite({std::move(part), accept("")}); }

Fst weighted(Fst part, float cost) {
  const StateId start = part.AddState();
  // The new start reaches the old one by an epsilon arc carrying `cost`, so in the tropical
  // semiring every path gains that cost.
  part.AddArc(start, Arc(0, 0, Weight(cost), part.Start()));
  part.SetStart(start);
  return part;
}

Fst compose(const Fst& first, const Fst& second) {
  Fst left = first;
  ::fst::ArcSort(&left, ::fst::OLabelCompare<Arc>());
  Fst machine;
  ::fst::Compose(left, second, &machine);
  ::fst::Connect(&machine);
  return machine;
}

Fst optimize(Fst part) {
  // Determinize needs no epsilon-only arcs, so these are removed first.
  removeSilentArcs(part);
  ::fst::EncodeMapper<Arc> encoder(::fst::kEncodeLabels | ::fst::kEncodeWeights, ::fst::ENCODE);
  ::fst::Encode(&part, &encoder);
  Fst deterministic;
  ::fst::Determinize(part, &deterministic);
  ::fst::Minimize(&deterministic);
  ::fst::Decode(&deterministic, encoder);
  ::fst::ArcSort(&deterministic, ::fst::ILabelCompare<Arc>());
  return deterministic;
}

Fst delayOutput(const Fst& part) {
  Fst machine = part;
  const StateId start = machine.AddState();
  // Leaves `from` on a chain writing `output`, then goes on to `to`; the
  // first arc reads `input` and carries `weight`.
  auto addChain = [&](int input, const std::vector<int>& output, Weight weight, StateId to) {
    // With one output label the first arc goes straight to `to`; with none it is a single arc
    // writing epsilon.
    StateId state = start;
    std::size_t written = 0;
    int firstOutput = output.empty() ? 0 : output.front();
    if (output.empty()) {
      machine.AddArc(state, Arc(input, 0, weight, to));
      return;
    }
    written = 1;
    StateId next = written == output.size() ? to : machine.AddState();
    machine.AddArc(state, Arc(input, firstOutput, weight, next));
    state = next;
    for (; written < output.size(); ++written) {
      next = written + 1 == output.size() ? to : machine.AddState();
      machine.AddArc(state, Arc(0, output[written], Weight::One(), next));
      state = next;
    }
  };
  constexpr std::size_t kLongestOpening = 512;
  struct Pending {
    StateId state;
    std::vector<int> output;
    Weight weight;
  };
  // Walks each path from the start depth-first while arcs read nothing, gathering their output
  // labels and multiplying their weights; a reading arc then gets a chain from the new start. For
  // ε:x then a:y this gives start -a:x-> new state -ε:y-> a:y's target.
  std::vector<Pending> stack{{part.Start(), {}, Weight::One()}};
  while (!stack.empty()) {
    Pending pending = std::move(stack.back());
    stack.pop_back();
    // A cycle that only writes keeps growing the output, so this bound stops the walk.
    if (pending.output.size() > kLongestOpening) throw std::logic_error("opening output does not end");
    const Weight final = part.Final(pending.state);
    if (final != Weight::Zero()) {
      const StateId end = machine.AddState();
      machine.SetFinal(end, Weight::One());
      std::vector<int> output = pending.output;
      if (output.empty()) {
        // A final state reached with nothing written makes the new start final with the gathered
        // weight.
        machine.SetFinal(start, ::fst::Times(pending.weight, final));
      } else {
        // Nothing to read: the opening is written at once.
        StateId state = start;
        for (std::size_t i = 0; i < output.size(); ++i) {
          const StateId next = i + 1 == output.size() ? end : machine.AddState();
          // The weight sits on the first arc alone, so the path's total equals the gathered
          // product.
          machine.AddArc(state, Arc(0, output[i], i == 0 ? ::fst::Times(pending.weight, final) : Weight::One(), next));
          state = next;
        }
      }
    }
    for (::fst::ArcIterator<Fst> arcs(part, pending.state); !arcs.Done(); arcs.Next()) {
      const Arc& arc = arcs.Value();
      const Weight weight = ::fst::Times(pending.weight, arc.weight);
      // Arcs reading and writing nothing are refused; callers pass machines already through
      // optimize or tidy.
      if (arc.ilabel == 0 && arc.olabel == 0) throw std::logic_error("delayOutput needs no epsilon arcs");
      if (arc.ilabel == 0) {
        std::vector<int> output = pending.output;
        output.push_back(arc.olabel);
        stack.push_back({arc.nextstate, std::move(output), weight});
        continue;
      }
      std::vector<int> output = pending.output;
      if (arc.olabel != 0) output.push_back(arc.olabel);
      addChain(arc.ilabel, output, weight, arc.nextstate);
    }
  }
  machine.SetStart(start);
  ::fst::Connect(&machine);
  ::fst::ArcSort(&machine, ::fst::ILabelCompare<Arc>());
  return machine;
}

// Unlike optimize, this neither determinizes nor minimizes: it drops epsilon-only arcs or useless
// states and sorts by input.
Fst tidy(Fst part) {
  removeSilentArcs(part);
  ::fst::ArcSort(&part, ::fst::ILabelCompare<Arc>());
  return part;
}

}  // namespace textnorm::grammars
