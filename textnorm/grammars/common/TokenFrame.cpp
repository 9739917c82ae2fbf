#include "textnorm/grammars/common/TokenFrame.h"

#include "textnorm/grammars/common/DigitForms.h"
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
// A token of a spaced text left as written because no class reads it whole
// ("4.3BSD"): taken only where nothing else reads the token.
constexpr float kUnreadTokenCost = 1000.0F;

constexpr std::string_view kAsciiSpace = " \t\n\v\f\r";

bool isAsciiPunctuation(int byte) {
  return (byte >= 0x21 && byte <= 0x2F) || (byte >= 0x3A && byte <= 0x40) || (byte >= 0x5B && byte <= 0x60) ||
         (byte >= 0x7B && byte <= 0x7E);
}

bool isAsciiSpace(int byte) { return kAsciiSpace.find(static_cast<char>(byte)) != std::string_view::npos; }

bool isDigit(int byte) { return byte >= '0' && byte <= '9'; }

bool isAsciiLetter(int byte) { return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z'); }

// A word of a spaced text spoken as written: bytes that are neither white
// space nor ASCII punctuation. A run of digits must follow an ASCII letter
// or digit, or be followed by an ASCII letter ("A380", "3D", "mp3"); any
// other digits are a number for a class to read.
Fst spacedWordTexts(const std::vector<std::string>& marks) {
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
    auto arc = [&](StateId from, StateId to) { word.AddArc(from, Arc(byte, byte, Arc::Weight::One(), to)); };
    if (isDigit(byte)) {
      arc(start, digitsFirst);
      arc(digitsFirst, digitsFirst);
      arc(guarded, guarded);
      arc(other, digitsFirst);
    } else if (isAsciiLetter(byte)) {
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
  return words;
}

// One mark as a name token: the ASCII marks that are (`joining` set) or are
// not in `joiningMarks`, and, with the latter, `marks`.
Fst markToken(const std::vector<std::string>& marks, std::string_view joiningMarks, bool joining) {
  StringPairs pairs;
  for (int byte = 1; byte <= 127; ++byte) {
    if (!isAsciiPunctuation(byte)) continue;
    const std::string mark(1, static_cast<char>(byte));
    if ((joiningMarks.find(mark) != std::string_view::npos) != joining) continue;
    pairs.emplace_back(mark, "tokens { name: \"" + mark + "\" } ");
  }
  if (!joining) {
    for (const std::string& mark : marks) pairs.emplace_back(mark, "tokens { name: \"" + mark + "\" } ");
  }
  return table(pairs);
}

// `texts` without those of `shape` (both acceptors).
Fst without(const Fst& texts, Fst shape) {
  Fst rest;
  ::fst::Difference(texts, optimize(std::move(shape)), &rest);
  return optimize(rest);
}

// One byte of a spaced text's written token for which `keep` holds: no white
// space.
template <typename Predicate>
Fst tokenByte(Predicate keep) {
  std::vector<Fst> kept;
  for (int byte = 1; byte <= 255; ++byte) {
    if (!isAsciiSpace(byte) && keep(byte)) kept.push_back(accept(std::string(1, static_cast<char>(byte))));
  }
  return optimize(unite(std::move(kept)));
}

// A written token of a spaced text that holds a digit and an ASCII mark
// between its first and last byte, which are no marks ("4.3BSD", "v1.53",
// "2C-5"), as one name token. A double quote inside it is followed by no
// space, so the value holds it.
Fst unreadToken() {
  const Fst edge = tokenByte([](int byte) { return !isAsciiPunctuation(byte); });
  const Fst inner = tokenByte([](int) { return true; });
  const Fst written = optimize(sequence({edge, star(inner), edge}));
  const Fst withDigit = without(written, star(tokenByte([](int byte) { return !isDigit(byte); })));
  const Fst holding = without(withDigit, sequence({edge, star(edge), edge}));
  return optimize(delayOutput(tidy(en::nameToken(holding))));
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

// The states of a classifier between tokens: `kinds` states in each of two
// halves, before and after the first class token (kind k is state k of the
// first half, state kinds + k of the second); state 0 is the start, every
// state of the second half is final, and a hub in front of the class tokens
// (state 2 * kinds, entered only through `enterHub`) stores them once.
struct TokenStates {
  explicit TokenStates(StateId kinds) : kinds(kinds) {
    for (StateId s = 0; s <= 2 * kinds; ++s) machine.AddState();
    machine.SetStart(0);
    for (StateId s = kinds; s < 2 * kinds; ++s) machine.SetFinal(s, Arc::Weight::One());
  }
  StateId before(StateId kind) const { return kind; }
  StateId after(StateId kind) const { return kinds + kind; }
  StateId hub() const { return 2 * kinds; }
  void enterHub(StateId from) { machine.AddArc(from, Arc(0, 0, Arc::Weight::One(), hub())); }

  StateId kinds;
  Fst machine;
};

// The states of a spaced classifier within a written token (a run without
// white space): free (at the start, after white space or a mark that
// neither rule below holds to), right after a word of letters, a word
// holding digits ("v1", "2C") or a class token (where no word or class
// token may follow), right after a joining mark that follows a word of
// letters (no class token may follow), right after any mark that follows a
// word holding digits (no class token: "v1.53", "2C-5"), right after a
// joining mark that follows a class token (neither a word nor a class
// token: "4.3BSD", "19:2") and right after another mark that follows a
// class token (no word holding digits: "5-2C").
// Right after the first end of a range and its dash ("5-" of "5-10 km")
// only a class token may follow, which reads the last end.
enum Glue : StateId {
  kFree,
  kWord,
  kDigitWord,
  kClass,
  kWordMark,
  kDigitMark,
  kClassMark,
  kClassOtherMark,
  kRangeOpen,
  kGlues
};

Fst spacedClassifier(const std::vector<Fst>& classes, const std::vector<std::string>& marks,
                     const std::vector<Fst>& endingInSpace, std::string_view joiningMarks,
                     const std::vector<Fst>& rangeStarts) {
  const Fst words = spacedWordTexts(marks);
  auto names = [](Fst texts) { return optimize(delayOutput(tidy(en::nameToken(std::move(texts))))); };
  const Fst separator = separatorBytes();
  TokenStates states(kGlues);
  Fst& machine = states.machine;
  if (joiningMarks.empty()) {
    // Every mark frees the token: nothing is held across a mark.
    const Fst allNames = names(words);
    const Fst markTokens = markToken(marks, joiningMarks, false);
    for (auto half : {&TokenStates::before, &TokenStates::after}) {
      auto at = [&](StateId kind) { return (states.*half)(kind); };
      splice(machine, at(kFree), at(kWord), allNames, kNameCost);
      for (StateId from : {kFree, kWord, kClass}) {
        splice(machine, at(from), at(kFree), markTokens, kMarkCost);
        splice(machine, at(from), at(kFree), separator, 0.0F);
      }
      states.enterHub(at(kFree));
    }
  } else {
    const Fst projected = optimize(Fst(::fst::ProjectFst<Arc>(words, ::fst::ProjectType::INPUT)));
    const Fst anyByte = byteRange(1, 255);
    const Fst letterNames = names(without(projected, sequence({star(anyByte), byteRange('0', '9'), star(anyByte)})));
    const Fst digitNames = names(without(projected, star(tokenByte([](int byte) { return !isDigit(byte); }))));
    const Fst joining = markToken(marks, joiningMarks, true);
    const Fst others = markToken(marks, joiningMarks, false);
    const Fst unread = unreadToken();
    for (auto half : {&TokenStates::before, &TokenStates::after}) {
      auto at = [&](StateId kind) { return (states.*half)(kind); };
      auto link = [&](std::initializer_list<Glue> from, Glue to, const Fst& part, float cost) {
        for (Glue glue : from) splice(machine, at(glue), at(to), part, cost);
      };
      link({kFree, kWordMark, kDigitMark, kClassOtherMark}, kWord, letterNames, kNameCost);
      link({kFree, kWordMark, kDigitMark}, kDigitWord, digitNames, kNameCost);
      link({kFree}, kDigitWord, unread, kUnreadTokenCost);
      link({kFree, kWord, kDigitWord, kClass, kWordMark, kDigitMark, kClassMark, kClassOtherMark}, kFree, separator, 0.0F);
      link({kFree}, kFree, joining, kMarkCost);
      link({kWord, kWordMark}, kWordMark, joining, kMarkCost);
      link({kFree, kWord, kWordMark}, kFree, others, kMarkCost);
      link({kDigitWord, kDigitMark}, kDigitMark, joining, kMarkCost);
      link({kDigitWord, kDigitMark}, kDigitMark, others, kMarkCost);
      link({kClass, kClassMark, kClassOtherMark}, kClassMark, joining, kMarkCost);
      link({kClass, kClassMark, kClassOtherMark}, kClassOtherMark, others, kMarkCost);
      for (Glue glue : {kFree, kClassOtherMark}) states.enterHub(at(glue));
    }
  }
  // The classes are stored once, behind the hub; after a range's first end
  // they are entered past the hub, so that no second range follows.
  StateId classHub = states.hub();
  if (!rangeStarts.empty()) {
    classHub = machine.AddState();
    machine.AddArc(states.hub(), Arc(0, 0, Arc::Weight::One(), classHub));
    const StateId open = states.after(kRangeOpen);
    machine.SetFinal(open, Arc::Weight::Zero());
    for (const Fst& part : rangeStarts) splice(machine, states.hub(), open, part, kClassCost);
    machine.AddArc(open, Arc(0, 0, Arc::Weight::One(), classHub));
  }
  for (const Fst& part : classes) splice(machine, classHub, states.after(kClass), part, kClassCost);
  for (const Fst& part : endingInSpace) splice(machine, states.hub(), states.after(kFree), part, kClassCost);
  return tidy(std::move(machine));
}

// One byte for which `keep` holds, read and written.
template <typename Predicate>
Fst byteWhere(Predicate keep) {
  Fst machine;
  const StateId start = machine.AddState();
  const StateId end = machine.AddState();
  machine.SetStart(start);
  machine.SetFinal(end, Arc::Weight::One());
  for (int byte = 1; byte <= 255; ++byte) {
    if (keep(byte)) machine.AddArc(start, Arc(byte, byte, Arc::Weight::One(), end));
  }
  return machine;
}

// One digit of an unspaced text: ASCII or full-width.
Fst unspacedDigit() {
  std::vector<Fst> digits{byteRange('0', '9')};
  for (const auto& [written, ascii] : fullWidthForms()) {
    if (ascii.front() >= '0' && ascii.front() <= '9') digits.push_back(accept(written));
  }
  return optimize(unite(std::move(digits)));
}

// One or more whole characters but ASCII digits and the double quote: a run
// ends only where a character does, so no token begins inside one. A lead
// byte that no continuation byte follows counts as a character of its own.
Fst wholeCharacters() {
  Fst machine;
  // Before the first character, between characters, and one to three
  // continuation bytes short of a character.
  const StateId first = machine.AddState();
  const StateId between = machine.AddState();
  const StateId short1 = machine.AddState();
  const StateId short2 = machine.AddState();
  const StateId short3 = machine.AddState();
  machine.SetStart(first);
  machine.SetFinal(between, Arc::Weight::One());
  for (int byte = 1; byte <= 255; ++byte) {
    const bool continuation = byte >= 0x80 && byte <= 0xBF;
    StateId next = between;
    if (byte >= 0xC0 && byte <= 0xDF) next = short1;
    if (byte >= 0xE0 && byte <= 0xEF) next = short2;
    if (byte >= 0xF0 && byte <= 0xF7) next = short3;
    const bool allowed = byte != '"' && !isDigit(byte);
    for (StateId from : {first, between, short1, short2, short3}) {
      if (continuation && from != between && from != first) {
        machine.AddArc(from, Arc(byte, byte, Arc::Weight::One(), from == short3 ? short2 : from == short2 ? short1 : between));
      } else if (allowed) {
        machine.AddArc(from, Arc(byte, byte, Arc::Weight::One(), next));
      }
    }
  }
  return machine;
}

Fst unspacedName(Fst bytes) { return optimize(delayOutput(tidy(en::nameToken(std::move(bytes))))); }

// The runs of an unspaced text spoken as written: whole characters, no digit
// of either width and no double quote (a quote is a token of its own, so
// that no value holds one before a space). They are told apart by their last
// byte, since a number may not follow an ASCII letter, and by their first,
// since an ASCII letter may not follow a number read by a class ("A380",
// "3D" and the minus of "A-1" stay as written, as between words of a spaced
// text).
struct UnspacedRuns {
  Fst endingInLetter;
  Fst endingOtherwise;
  // The same, not starting with an ASCII letter.
  Fst plainEndingInLetter;
  Fst plainEndingOtherwise;
};

UnspacedRuns unspacedRuns() {
  const Fst anyByte = byteRange(1, 255);
  const Fst letter = byteWhere(isAsciiLetter);
  const Fst nonLetter = byteWhere([](int byte) { return !isAsciiLetter(byte); });
  const Fst runs = without(optimize(wholeCharacters()), sequence({star(anyByte), unspacedDigit(), star(anyByte)}));
  const Fst endingInLetter = without(runs, sequence({star(anyByte), nonLetter}));
  const Fst endingOtherwise = without(runs, sequence({star(anyByte), letter}));
  auto plain = [&](const Fst& part) { return without(part, sequence({letter, star(anyByte)})); };
  return {unspacedName(endingInLetter), unspacedName(endingOtherwise), unspacedName(plain(endingInLetter)),
          unspacedName(plain(endingOtherwise))};
}

Fst unspacedClassifier(const std::vector<Fst>& classes) {
  const UnspacedRuns runs = unspacedRuns();
  const Fst quote = table({{"\"", "tokens { name: \"\"\" } "}});
  // Digits no class reads stay as they are, at a cost above any reading.
  const Fst digits = unspacedName(plus(unspacedDigit()));
  // Free (at the start or after a quote), after a name ending in an ASCII
  // letter (where no class token may start) or otherwise, after digits left
  // alone, and after a class token. Neither digits nor a class token may be
  // followed by more digits or a class token: a long run of digits is never
  // read as two numbers, nor as a number and digits left alone. A class
  // token is not followed by an ASCII letter. A name is never followed by
  // another name: cutting a run in two would say the same at a higher cost,
  // and the composition would start a name at every byte.
  constexpr StateId kFree = 0;
  constexpr StateId kLetter = 1;
  constexpr StateId kOther = 2;
  constexpr StateId kDigits = 3;
  constexpr StateId kClass = 4;
  TokenStates states(5);
  Fst& machine = states.machine;
  for (bool second : {false, true}) {
    auto at = [&](StateId kind) { return second ? states.after(kind) : states.before(kind); };
    // The names that may follow the start, a quote or digits are stored
    // once per half, behind a hub of their own.
    const StateId names = machine.AddState();
    for (StateId from : {kFree, kDigits}) machine.AddArc(at(from), Arc(0, 0, Arc::Weight::One(), names));
    splice(machine, names, at(kLetter), runs.endingInLetter, kNameCost);
    splice(machine, names, at(kOther), runs.endingOtherwise, kNameCost);
    for (StateId from : {kFree, kLetter, kOther, kDigits}) splice(machine, at(from), at(kFree), quote, kMarkCost);
    for (StateId from : {kFree, kLetter, kOther}) splice(machine, at(from), at(kDigits), digits, kDigitNameCost);
    for (StateId from : {kFree, kOther}) states.enterHub(at(from));
  }
  // Only a class token leads to this state, in the second half.
  const StateId afterClass = states.after(kClass);
  splice(machine, afterClass, states.after(kLetter), runs.plainEndingInLetter, kNameCost);
  splice(machine, afterClass, states.after(kOther), runs.plainEndingOtherwise, kNameCost);
  splice(machine, afterClass, states.after(kFree), quote, kMarkCost);
  for (const Fst& part : classes) splice(machine, states.hub(), states.after(kClass), part, kClassCost);
  return tidy(std::move(machine));
}

}  // namespace

Fst classifier(std::vector<Fst> classes, Spacing spacing, const std::vector<std::string>& marks,
               std::vector<Fst> endingInSpace, std::string_view joiningMarks, std::vector<Fst> rangeStarts) {
  for (std::vector<Fst>* list : {&classes, &endingInSpace, &rangeStarts}) {
    for (Fst& part : *list) part = optimize(delayOutput(optimize(std::move(part))));
  }
  return spacing == Spacing::Spaced ? spacedClassifier(classes, marks, endingInSpace, joiningMarks, rangeStarts)
                                    : unspacedClassifier(classes);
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
