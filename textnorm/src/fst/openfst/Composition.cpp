/*
 * Builds the trimmed, epsilon-free composition through the facility. The text's acceptor and the
 * grammar are viewed in place and composed lazily. The reachable part is expanded into a vector
 * machine in first-seen order, trimmed with Connect, freed of epsilon arcs with RmEpsilon, and
 * copied into the engine's plain state table. Facility errors are made non-fatal once per process,
 * so each stage reads the error property instead and answers with a status rather than a machine
 * when a step fails, finds no path or passes the state budget.
 */
#include "textnorm/src/fst/openfst/Composition.h"

#include "textnorm/src/fst/openfst/GrammarFst.h"
#include "textnorm/src/fst/openfst/TextAcceptorFst.h"

#include <fst/compose.h>
#include <fst/connect.h>
#include <fst/rmepsilon.h>
#include <fst/util.h>
#include <fst/vector-fst.h>

#include <mutex>
#include <vector>

namespace textnorm::fst::facility {

namespace {

using ::fst::StdArc;
using ::fst::StdVectorFst;
using StateId = StdArc::StateId;

// The facility ends the process on its first error unless told otherwise;
// the engine checks the error property of every result instead.
void keepFacilityErrorsNonFatal() {
  static std::once_flag once;
  // The flag is process-wide; call_once sets it a single time even when several threads compose at
  // once.
  std::call_once(once, [] { FLAGS_fst_error_fatal = false; });
}

// With test set to false the facility reports only the stored property bits and does not scan the
// machine, so this check costs little after each step.
bool hasError(const ::fst::Fst<StdArc>& machine) { return machine.Properties(::fst::kError, false) != 0; }

// Expands the lazy composition into `expanded`, numbering states in the order
// the composition created them.
Composition::Status expand(const ::fst::ComposeFst<StdArc>& composed, std::size_t stateBudget,
                           StdVectorFst& expanded) {
  StateId start = composed.Start();
  if (hasError(composed)) return Composition::Status::failed;
  if (start == ::fst::kNoStateId) return Composition::Status::noPath;

  // idOf numbers a state when it is first seen, and pending is read front to back like a queue, so
  // states are numbered breadth-first: the start is 0, its arcs' new targets 1, 2 and so on.
  std::vector<StateId> expandedId;  // by the composition's state number; kNoStateId until seen
  std::vector<StateId> pending;     // the composition's numbers, by expanded number
  auto idOf = [&](StateId composedState) {
    auto index = static_cast<size_t>(composedState);
    if (index >= expandedId.size()) expandedId.resize(index + 1, ::fst::kNoStateId);
    if (expandedId[index] == ::fst::kNoStateId) {
      expandedId[index] = expanded.AddState();
      pending.push_back(composedState);
    }
    return expandedId[index];
  };

  expanded.SetStart(idOf(start));
  for (size_t next = 0; next < pending.size(); ++next) {
    StateId composedState = pending[next];
    // The expanded number equals the index in pending, because AddState and the push onto pending
    // happen together in the same order.
    auto s = static_cast<StateId>(next);
    expanded.SetFinal(s, composed.Final(composedState));
    expanded.ReserveArcs(s, composed.NumArcs(composedState));
    for (::fst::ArcIterator<::fst::ComposeFst<StdArc>> arcs(composed, composedState); !arcs.Done(); arcs.Next()) {
      StdArc arc = arcs.Value();
      arc.nextstate = idOf(arc.nextstate);
      expanded.AddArc(s, arc);
    }
    // Iterating a state's arcs can set the error property, so it is read again after every state.
    if (hasError(composed)) return Composition::Status::failed;
    // The budget is checked only after a whole state's arcs, so pending can pass stateBudget by
    // that state's new targets; expandedStates then reports the larger count.
    if (pending.size() > stateBudget) return Composition::Status::overBudget;
  }
  return Composition::Status::composed;
}

engine::ComposedMachine toMachine(const StdVectorFst& fst) {
  engine::ComposedMachine machine;
  machine.start = fst.Start();
  machine.finalWeights.reserve(static_cast<size_t>(fst.NumStates()));
  machine.arcStart.reserve(static_cast<size_t>(fst.NumStates()) + 1);
  for (StateId s = 0; s < fst.NumStates(); ++s) {
    // A non-final state's weight is the tropical Zero, whose value is infinity, the same as
    // ComposedMachine::kNotFinal.
    machine.addState(fst.Final(s).Value());
    for (::fst::ArcIterator<StdVectorFst> arcs(fst, s); !arcs.Done(); arcs.Next()) {
      const StdArc& arc = arcs.Value();
      machine.addArc({arc.ilabel, arc.olabel, arc.weight.Value(), arc.nextstate});
    }
  }
  return machine;
}

}  // namespace

Composition composeTrimmed(const Grammar& grammar, std::string_view text, std::size_t stateBudget) {
  keepFacilityErrorsNonFatal();
  Composition result;
  TextAcceptorFst acceptor(text);
  GrammarFst grammarFst(grammar);
  StdVectorFst expanded;
  {
    ::fst::ComposeFst<StdArc> composed(acceptor, grammarFst);
    result.status = expand(composed, stateBudget, expanded);
    result.expandedStates = static_cast<std::size_t>(expanded.NumStates());
  }
  if (result.status != Composition::Status::composed) return result;

  ::fst::Connect(&expanded);
  if (hasError(expanded)) {
    result.status = Composition::Status::failed;
    return result;
  }
  // When no final state is reachable from the start, Connect leaves no states, which is read as no
  // path.
  if (expanded.NumStates() == 0 || expanded.Start() == ::fst::kNoStateId) {
    result.status = Composition::Status::noPath;
    return result;
  }
  ::fst::RmEpsilon(&expanded);
  if (hasError(expanded)) {
    result.status = Composition::Status::failed;
    return result;
  }
  if (expanded.Start() == ::fst::kNoStateId) {
    result.status = Composition::Status::noPath;
    return result;
  }
  result.machine = toMachine(expanded);
  return result;
}

}  // namespace textnorm::fst::facility
