#include "textnorm/grammars/common/TokenFrame.h"

#include "textnorm/grammars/en/TaggedText.h"

#include <fst/difference.h>
#include <fst/project.h>

#include <utility>

namespace textnorm::grammars {

namespace {

using Arc = ::fst::StdArc;
using StateId = Arc::StateId;

// Costs: every token costs, so the fewest tokens win (a whole date over its
// parts, a word over its pieces); a word spoken as written costs more than a
// class token reading the same text, and digits no class reads cost most.
constexpr float kClassCost = 1.0F;
constexpr float kNameCost = 1.5F;
constexpr float kMarkCost = 1.0F;
constexpr float kDigitNameCost = 5.0F;

constexpr std::string_view kAsciiSpace = " \t\n\v\f\r";

bool isAsciiPunctuation(int byte) {
  return (byte >= 0x21 && byte <= 0x2F) || (byte >= 0x3A && byte <= 0x40) || (byte >= 0x5B && byte <= 0x60) ||
         (byte >= 0x7B && byte <= 0x7E);
}

bool isAsciiSpace(int byte) { return kAsciiSpace.find(static_cast<char>(byte)) != std::string_view::npos; }

bool isDigit(int byte) { return byte >= '0' && byte <= '9'; }

// A word of a spaced text spoken as written: bytes that are neither white
// space nor ASCII punctuation. A run of digits must follow an ASCII letter
// or digit, or be followed by an ASCII letter ("A380", "3D", "mp3"); any
// other digits are a number for a class to read.
Fst spacedWord(const std::vector<std::string>& marks) {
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
    const bool letter = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
    auto arc = [&](StateId from, StateId to) { word.AddArc(from, Arc(byte, byte, Arc::Weight::One(), to)); };
    if (isDigit(byte)) {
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
  Fst words = optimize(word);
  if (!marks.empty()) {
    // A word holding none of the marks.
    std::vector<Fst> markTexts;
    for (const std::string& mark : marks) markTexts.push_back(accept(mark));
    Fst anyByte = byteRange(1, 255);
    Fst holding = optimize(sequence({star(anyByte), unite(std::move(markTexts)), star(byteRange(1, 255))}));
    Fst withoutMarks;
    ::fst::Difference(::fst::ProjectFst<Arc>(words, ::fst::ProjectType::INPUT), holding, &withoutMarks);
    words = optimize(withoutMarks);
  }
  return tidy(en::nameToken(words));
}

// One mark as a name token.
Fst markToken(const std::vector<std::string>& marks) {
  StringPairs pairs;
  for (int byte = 1; byte <= 127; ++byte) {
    if (!isAsciiPunctuation(byte)) continue;
    const std::string mark(1, static_cast<char>(byte));
    pairs.emplace_back(mark, "tokens { name: \"" + mark + "\" } ");
  }
  for (const std::string& mark : marks) pairs.emplace_back(mark, "tokens { name: \"" + mark + "\" } ");
  return table(pairs);
}

Fst separatorBytes() {
  // ASCII white space, and the no-break and narrow spaces between words.
  return unite({oneOf(kAsciiSpace, false), erase("\u00A0"), erase("\u202F"), erase("\u2009")});
}

// Copies `part` between `from` and `to` inside `machine`, entered at `cost`.
void splice(Fst& machine, StateId from, StateId to, const Fst& part, float cost) {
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

Fst spacedClassifier(const std::vector<Fst>& classes, const std::vector<std::string>& marks,
                     const std::vector<Fst>& endingInSpace) {
  const Fst names = optimize(delayOutput(spacedWord(marks)));
  const Fst markTokens = markToken(marks);
  const Fst separator = separatorBytes();
  // Four states between tokens: before or after the first class token, and
  // free (at the start, after white space or a mark) or glued (right after a
  // word or class token, where no other word or class token may follow). A
  // hub in front of the class tokens stores them once.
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
      splice(machine, from, free, markTokens, kMarkCost);
      splice(machine, from, free, separator, 0.0F);
    }
    machine.AddArc(free, Arc(0, 0, Arc::Weight::One(), hub));
  }
  for (const Fst& part : classes) splice(machine, hub, afterGlued, part, kClassCost);
  for (const Fst& part : endingInSpace) splice(machine, hub, afterFree, part, kClassCost);
  return tidy(std::move(machine));
}

// A run of an unspaced text spoken as written: no ASCII digit and no double
// quote (a quote is a token of its own, so that no value holds one before a
// space).
Fst unspacedRun() {
  std::vector<Fst> bytes{byteRange(1, '"' - 1), byteRange('"' + 1, '0' - 1), byteRange('9' + 1, 255)};
  return optimize(delayOutput(tidy(en::nameToken(plus(unite(std::move(bytes)))))));
}

Fst unspacedClassifier(const std::vector<Fst>& classes) {
  const Fst runs = unspacedRun();
  const Fst quote = table({{"\"", "tokens { name: \"\"\" } "}});
  // Digits no class reads stay as they are, at a cost above any reading.
  const Fst digits = optimize(delayOutput(tidy(en::nameToken(plus(byteRange('0', '9'))))));
  // Before or after the first class token, and free (at the start or after
  // a name) or glued (right after digits, where neither a class token nor
  // more digits may follow: a long run of digits is never read as two
  // numbers, nor as a number and digits left alone).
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
    for (StateId from : {free, glued}) {
      splice(machine, from, free, runs, kNameCost);
      splice(machine, from, free, quote, kMarkCost);
    }
    splice(machine, free, glued, digits, kDigitNameCost);
  }
  machine.AddArc(beforeFree, Arc(0, 0, Arc::Weight::One(), hub));
  machine.AddArc(afterFree, Arc(0, 0, Arc::Weight::One(), hub));
  for (const Fst& part : classes) splice(machine, hub, afterGlued, part, kClassCost);
  return tidy(std::move(machine));
}

}  // namespace

Fst classifier(std::vector<Fst> classes, Spacing spacing, const std::vector<std::string>& marks,
               std::vector<Fst> endingInSpace) {
  for (std::vector<Fst>* list : {&classes, &endingInSpace}) {
    for (Fst& part : *list) part = optimize(delayOutput(optimize(std::move(part))));
  }
  return spacing == Spacing::Spaced ? spacedClassifier(classes, marks, endingInSpace) : unspacedClassifier(classes);
}

Fst spokenField(const SpokenField& spoken, Spacing spacing) {
  std::vector<Fst> parts;
  auto words = [&](const std::string& text) {
    if (text.empty()) return;
    parts.push_back(insert(spacing == Spacing::Spaced ? " " + text : text));
  };
  words(spoken.before);
  if (spacing == Spacing::Spaced) parts.push_back(insert(" "));
  parts.push_back(anyValue());
  words(spoken.after);
  return en::readField(spoken.name, sequence(std::move(parts)));
}

Fst verbalizer(const std::vector<SpokenClass>& classes, Spacing spacing, std::vector<Fst> extra) {
  std::vector<Fst> tokens{sequence({erase(" tokens { "), en::readField("name", anyValue()), erase(" } ")})};
  for (const SpokenClass& spoken : classes) {
    std::vector<Fst> fields;
    for (const SpokenField& field : spoken.fields) fields.push_back(optional(spokenField(field, spacing)));
    fields.push_back(optional(en::readPreserveOrder()));
    tokens.push_back(en::readClassToken(spoken.name, sequence(std::move(fields))));
  }
  for (Fst& part : extra) tokens.push_back(std::move(part));
  return optimize(unite(std::move(tokens)));
}

Fst anyValue() {
  Fst machine;
  const StateId plain = machine.AddState();
  const StateId quote = machine.AddState();
  machine.SetStart(plain);
  machine.SetFinal(plain, Arc::Weight::One());
  machine.SetFinal(quote, Arc::Weight::One());
  for (int byte = 1; byte <= 255; ++byte) {
    const StateId next = byte == '"' ? quote : plain;
    machine.AddArc(plain, Arc(byte, byte, Arc::Weight::One(), next));
    if (byte != ' ') machine.AddArc(quote, Arc(byte, byte, Arc::Weight::One(), next));
  }
  return machine;
}

Fst someSpaces() { return plus(oneOf(kAsciiSpace, false)); }

}  // namespace textnorm::grammars
