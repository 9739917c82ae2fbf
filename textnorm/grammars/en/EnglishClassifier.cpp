// The English classifier: a text becomes a sequence of tokens, a class token
// for every expression that is spoken otherwise than written, a `name` token
// for every other word and for every ASCII punctuation mark. White space
// between tokens is dropped. A text without any class token has no path at
// all, so the driver hands it back unchanged.

#include "textnorm/grammars/en/EnglishClasses.h"
#include "textnorm/grammars/en/EnglishGrammars.h"
#include "textnorm/grammars/en/TaggedText.h"

#include <string>
#include <utility>

namespace textnorm::grammars::en {

namespace {

using Arc = ::fst::StdArc;
using StateId = Arc::StateId;

// Costs: every token costs, so the fewest tokens win (a whole date over its
// parts, a word over its pieces); a word spoken as written costs more than a
// class token reading the same text.
constexpr float kClassCost = 1.0F;
constexpr float kNameCost = 1.5F;
constexpr float kMarkCost = 1.0F;
// A bare number of four digits is a year before it is a cardinal, and 1990s
// or 20s a decade before it is seconds.
constexpr float kCardinalExtra = 0.1F;
constexpr float kMeasureExtra = 0.1F;

constexpr std::string_view kAsciiSpace = " \t\n\v\f\r";

bool isAsciiPunctuation(int byte) {
  return (byte >= 0x21 && byte <= 0x2F) || (byte >= 0x3A && byte <= 0x40) || (byte >= 0x5B && byte <= 0x60) ||
         (byte >= 0x7B && byte <= 0x7E);
}

bool isAsciiSpace(int byte) { return kAsciiSpace.find(static_cast<char>(byte)) != std::string_view::npos; }

// A word spoken as written: bytes that are neither white space nor ASCII
// punctuation. A run of digits must follow an ASCII letter or digit, or be
// followed by an ASCII letter ("A380", "3D", "mp3"); any other digits are a
// number to be read by a class.
Fst nameWord() {
  Fst word;
  const StateId start = word.AddState();
  const StateId digitsFirst = word.AddState();
  const StateId guarded = word.AddState();
  const StateId other = word.AddState();
  word.SetStart(start);
  word.SetFinal(guarded, Arc::Weight::One());
  word.SetFinal(other, Arc::Weight::One());
  for (int byte = 1; byte <= 255; ++byte) {
    if (isAsciiSpace(byte) || isAsciiPunctuation(byte)) continue;
    const bool digit = byte >= '0' && byte <= '9';
    const bool letter = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
    auto arc = [&](StateId from, StateId to) { word.AddArc(from, Arc(byte, byte, Arc::Weight::One(), to)); };
    if (digit) {
      arc(start, digitsFirst);
      arc(digitsFirst, digitsFirst);
      arc(guarded, guarded);
      arc(other, digitsFirst);
    } else if (letter) {
      for (StateId from : {start, digitsFirst, guarded, other}) arc(from, guarded);
    } else {
      arc(start, other);
      arc(guarded, other);
      arc(other, other);
    }
  }
  return tidy(nameToken(word));
}

// One ASCII punctuation mark as a name token (a double quote too: the tag
// reader takes the quote before the closing one into the value).
Fst markToken() {
  StringPairs pairs;
  for (int byte = 1; byte <= 127; ++byte) {
    if (!isAsciiPunctuation(byte)) continue;
    const std::string mark(1, static_cast<char>(byte));
    pairs.emplace_back(mark, "tokens { name: \"" + mark + "\" } ");
  }
  return table(pairs);
}

Fst separatorBytes() {
  // ASCII white space, and the no-break and narrow spaces between words.
  return unite({oneOf(kAsciiSpace, false), erase("\u00A0"), erase("\u202F"), erase("\u2009")});
}

// Copies `part` between `from` and `to` inside `machine`, entered at `cost`.
void splice(::fst::StdVectorFst& machine, StateId from, StateId to, const Fst& part, float cost) {
  const StateId offset = machine.NumStates();
  for (StateId s = 0; s < part.NumStates(); ++s) machine.AddState();
  for (StateId s = 0; s < part.NumStates(); ++s) {
    for (::fst::ArcIterator<Fst> arcs(part, s); !arcs.Done(); arcs.Next()) {
      Arc arc = arcs.Value();
      arc.nextstate += offset;
      machine.AddArc(s + offset, arc);
    }
    if (part.Final(s) != Arc::Weight::Zero()) machine.AddArc(s + offset, Arc(0, 0, part.Final(s), to));
  }
  machine.AddArc(from, Arc(0, 0, Arc::Weight(cost), part.Start() + offset));
}

}  // namespace

Fst classifier() {
  Fst classes = optimize(delayOutput(optimize(unite({weighted(cardinalClass(), kCardinalExtra), ordinalClass(),
                                                     decimalClass(), moneyClass(), dateClass(), timeClass(),
                                                     fractionClass(), weighted(measureClass(), kMeasureExtra),
                                                     telephoneClass(), electronicClass(), whitelistWord(),
                                                     addressWord()}))));
  const Fst names = optimize(delayOutput(nameWord()));
  const Fst marks = markToken();
  const Fst separator = separatorBytes();

  // Four states between tokens: before or after the first class token, and
  // free (at the start, after white space or a mark) or glued (right after a
  // word or class token, where no other word or class token may follow, so
  // that "3D" is never read as a number and a letter). A hub in front of the
  // class tokens stores them once.
  Fst machine;
  const StateId beforeFree = machine.AddState();
  const StateId beforeGlued = machine.AddState();
  const StateId afterFree = machine.AddState();
  const StateId afterGlued = machine.AddState();
  const StateId hub = machine.AddState();
  machine.SetStart(beforeFree);
  machine.SetFinal(afterFree, Arc::Weight::One());
  machine.SetFinal(afterGlued, Arc::Weight::One());
  for (auto [free, glued] : {std::pair{beforeFree, beforeGlued}, std::pair{afterFree, afterGlued}}) {
    splice(machine, free, glued, names, kNameCost);
    for (StateId from : {free, glued}) {
      splice(machine, from, free, marks, kMarkCost);
      splice(machine, from, free, separator, 0.0F);
    }
    machine.AddArc(free, Arc(0, 0, Arc::Weight::One(), hub));
  }
  splice(machine, hub, afterGlued, classes, kClassCost);
  return tidy(std::move(machine));
}

}  // namespace textnorm::grammars::en
