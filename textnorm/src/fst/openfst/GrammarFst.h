#pragma once

// A loaded grammar seen through the transducer facility's read interface,
// without copying it: the facility reads states and arcs in place. Only for
// the files built against the facility's headers (C++17).

#include "textnorm/src/fst/Grammar.h"

#include <fst/expanded-fst.h>
#include <fst/properties.h>

#include <string>

namespace textnorm::fst::facility {

class GrammarArcIterator final : public ::fst::ArcIteratorBase<::fst::StdArc> {
 public:
  GrammarArcIterator(const GrammarArc* arcs, size_t count) : arcs_(arcs), count_(count) {}

  bool Done() const override { return position_ >= count_; }
  const ::fst::StdArc& Value() const override {
    const GrammarArc& arc = arcs_[position_];
    value_ = ::fst::StdArc(arc.ilabel, arc.olabel, arc.weight, arc.nextstate);
    return value_;
  }
  void Next() override { ++position_; }
  size_t Position() const override { return position_; }
  void Reset() override { position_ = 0; }
  void Seek(size_t position) override { position_ = position; }
  uint8 Flags() const override { return ::fst::kArcValueFlags; }
  void SetFlags(uint8, uint8) override {}

 private:
  const GrammarArc* arcs_;
  size_t count_;
  size_t position_ = 0;
  mutable ::fst::StdArc value_;
};

class GrammarFst final : public ::fst::ExpandedFst<::fst::StdArc> {
 public:
  // `grammar` must outlive this view and every copy of it.
  explicit GrammarFst(const Grammar& grammar) : grammar_(grammar) {}

  StateId Start() const override { return grammar_.start; }
  Weight Final(StateId s) const override { return Weight(grammar_.states[static_cast<size_t>(s)].finalWeight); }
  size_t NumArcs(StateId s) const override { return grammar_.states[static_cast<size_t>(s)].arcCount; }
  size_t NumInputEpsilons(StateId s) const override { return grammar_.states[static_cast<size_t>(s)].inputEpsilons; }
  size_t NumOutputEpsilons(StateId s) const override {
    return grammar_.states[static_cast<size_t>(s)].outputEpsilons;
  }
  StateId NumStates() const override { return static_cast<StateId>(grammar_.states.size()); }

  // Only what the loader verified is claimed; everything else is unknown, and
  // nothing is ever computed by scanning the grammar.
  uint64 Properties(uint64 mask, bool) const override {
    uint64 known = ::fst::kExpanded | (grammar_.inputLabelSorted ? ::fst::kILabelSorted : ::fst::kNotILabelSorted);
    return known & mask;
  }
  const std::string& Type() const override {
    static const std::string type = "textnorm-grammar";
    return type;
  }
  GrammarFst* Copy(bool = false) const override { return new GrammarFst(grammar_); }
  const ::fst::SymbolTable* InputSymbols() const override { return nullptr; }
  const ::fst::SymbolTable* OutputSymbols() const override { return nullptr; }

  void InitStateIterator(::fst::StateIteratorData<::fst::StdArc>* data) const override {
    data->base = nullptr;
    data->nstates = NumStates();
  }
  void InitArcIterator(StateId s, ::fst::ArcIteratorData<::fst::StdArc>* data) const override {
    data->base = new GrammarArcIterator(grammar_.arcsOf(s), NumArcs(s));
  }

 private:
  const Grammar& grammar_;
};

}  // namespace textnorm::fst::facility
