#pragma once

// The linear acceptor of a text seen through the transducer facility's read
// interface, computed on the fly: state i (0..n) reads byte i and moves to
// i + 1, writing the same byte at no cost; state n is final at no cost. Holds
// no table, so a long text costs nothing before the composition reaches it.
// Only for the files built against the facility's headers (C++17).

#include <fst/expanded-fst.h>
#include <fst/properties.h>

#include <string>
#include <string_view>

namespace textnorm::fst::facility {

class SingleArcIterator final : public ::fst::ArcIteratorBase<::fst::StdArc> {
 public:
  explicit SingleArcIterator(const ::fst::StdArc& arc) : arc_(arc) {}

  bool Done() const override { return position_ >= 1; }
  const ::fst::StdArc& Value() const override { return arc_; }
  void Next() override { ++position_; }
  size_t Position() const override { return position_; }
  void Reset() override { position_ = 0; }
  void Seek(size_t position) override { position_ = position; }
  uint8 Flags() const override { return ::fst::kArcValueFlags; }
  void SetFlags(uint8, uint8) override {}

 private:
  ::fst::StdArc arc_;
  size_t position_ = 0;
};

class TextAcceptorFst final : public ::fst::ExpandedFst<::fst::StdArc> {
 public:
  // `text` must outlive this view and every copy of it.
  explicit TextAcceptorFst(std::string_view text) : text_(text) {}

  StateId Start() const override { return 0; }
  Weight Final(StateId s) const override { return isLast(s) ? Weight::One() : Weight::Zero(); }
  size_t NumArcs(StateId s) const override { return isLast(s) ? 0 : 1; }
  size_t NumInputEpsilons(StateId s) const override { return !isLast(s) && label(s) == 0 ? 1 : 0; }
  size_t NumOutputEpsilons(StateId s) const override { return NumInputEpsilons(s); }
  StateId NumStates() const override { return static_cast<StateId>(text_.size()) + 1; }

  // One arc per state, input equal to output, no cycle: sorted and
  // deterministic on both sides whatever the bytes are.
  uint64 Properties(uint64 mask, bool) const override {
    constexpr uint64 kKnown = ::fst::kExpanded | ::fst::kAcceptor | ::fst::kIDeterministic |
                              ::fst::kODeterministic | ::fst::kILabelSorted | ::fst::kOLabelSorted |
                              ::fst::kUnweighted | ::fst::kAcyclic | ::fst::kInitialAcyclic |
                              ::fst::kTopSorted | ::fst::kAccessible | ::fst::kCoAccessible | ::fst::kString;
    return kKnown & mask;
  }
  const std::string& Type() const override {
    static const std::string type = "textnorm-text";
    return type;
  }
  TextAcceptorFst* Copy(bool = false) const override { return new TextAcceptorFst(text_); }
  const ::fst::SymbolTable* InputSymbols() const override { return nullptr; }
  const ::fst::SymbolTable* OutputSymbols() const override { return nullptr; }

  void InitStateIterator(::fst::StateIteratorData<::fst::StdArc>* data) const override {
    data->base = nullptr;
    data->nstates = NumStates();
  }
  void InitArcIterator(StateId s, ::fst::ArcIteratorData<::fst::StdArc>* data) const override {
    if (isLast(s)) {
      data->base = nullptr;
      data->arcs = nullptr;
      data->narcs = 0;
      data->ref_count = nullptr;
      return;
    }
    data->base = new SingleArcIterator(::fst::StdArc(label(s), label(s), Weight::One(), s + 1));
  }

 private:
  bool isLast(StateId s) const { return static_cast<size_t>(s) >= text_.size(); }
  int label(StateId s) const { return static_cast<unsigned char>(text_[static_cast<size_t>(s)]); }

  std::string_view text_;
};

}  // namespace textnorm::fst::facility
