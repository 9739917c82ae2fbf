// Fractions and measures.

#include "textnorm/grammars/common/TokenFrame.h"
#include "textnorm/grammars/en/EnglishClasses.h"
#include "textnorm/grammars/en/EnglishNumbers.h"
#include "textnorm/grammars/en/TaggedText.h"

#include "textnorm/src/tn/en/NumberWords.h"
#include "textnorm/src/tn/en/Taggers.h"

#include <fst/difference.h>

#include <array>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace textnorm::grammars::en {

namespace {

// The words after "one " or "two " in the code route's answer.
std::string wordsAfter(const std::optional<std::string>& answer, std::string_view count) {
  return answer.value().substr(count.size() + 1);
}

// Numerators and whole parts: zero, or up to six digits without leading zero.
Fst smallCount() { return unite({zeroWord(), unseparatedWords(LastGroup::Plain, 6)}); }

// The denominators the fractions are read with: 1 to 1000.
constexpr int kLargestDenominator = 1000;
// Halves, thirds and quarters are shares of a whole however many there are;
// from fifths on, a count over as many or fewer is two numbers ("24/7"), as
// the code route's fraction tagger reads it.
constexpr int kSmallestCountedDenominator = 5;

// Denominators 1 to 1000 to their words after a numerator of one, or after
// any other numerator, as fraction::parse_simple says them.
Fst denominators(bool single) {
  StringPairs pairs;
  for (int b = 1; b <= kLargestDenominator; ++b) {
    const std::string written = "/" + std::to_string(b);
    pairs.emplace_back(written, single ? wordsAfter(tn::en::fraction::parse_simple("1" + written, false), "one")
                                       : wordsAfter(tn::en::fraction::parse_simple("2" + written, false), "two"));
  }
  return table(pairs);
}

// "N/D" where N, a number of one to six digits, is at least D, a
// denominator from fifths to thousandths, both without leading zero.
// Read digit by digit: the first digits of N, as many as a denominator may
// have, are held in the state; after the slash a D with fewer digits is
// smaller, and one with as many is compared with them from its first digit
// on. A longer N is larger than every denominator.
Fst countOverCount() {
  using Arc = ::fst::StdArc;
  using StateId = Arc::StateId;
  const Arc::Weight noCost = Arc::Weight::One();
  const std::string largest = std::to_string(kLargestDenominator);
  constexpr std::size_t kLongestCount = 6;
  Fst machine;
  auto readDigits = [&](StateId from, char first, char last, StateId to) {
    for (char c = first; c <= last; ++c) machine.AddArc(from, Arc(c, c, noCost, to));
  };
  // Exactly `count` more digits.
  std::map<std::size_t, StateId> exactly;
  std::function<StateId(std::size_t)> anyDigits = [&](std::size_t count) {
    if (auto known = exactly.find(count); known != exactly.end()) return known->second;
    const StateId state = machine.AddState();
    exactly[count] = state;
    if (count == 0) {
      machine.SetFinal(state, noCost);
    } else {
      readDigits(state, '0', '9', anyDigits(count - 1));
    }
    return state;
  };
  // As many digits as `bound`, read as a number no larger than it.
  std::map<std::string, StateId> notAbove;
  std::function<StateId(const std::string&)> atMost = [&](const std::string& bound) {
    if (auto known = notAbove.find(bound); known != notAbove.end()) return known->second;
    const StateId state = machine.AddState();
    notAbove[bound] = state;
    if (bound.empty()) {
      machine.SetFinal(state, noCost);
      return state;
    }
    if (bound[0] > '0') readDigits(state, '0', static_cast<char>(bound[0] - 1), anyDigits(bound.size() - 1));
    readDigits(state, bound[0], bound[0], atMost(bound.substr(1)));
    return state;
  };
  // A denominator after N's first digits `held`, or after a longer N.
  auto denominatorAfter = [&](const std::string& held, bool longer) {
    const StateId state = machine.AddState();
    const std::size_t digits = longer ? largest.size() + 1 : held.size();
    for (std::size_t shorter = 1; shorter < digits; ++shorter) {
      const StateId rest = machine.AddState();
      machine.AddArc(state, Arc(0, 0, noCost, rest));
      readDigits(rest, '1', '9', anyDigits(shorter - 1));
    }
    if (!longer) {
      if (held[0] > '1') readDigits(state, '1', static_cast<char>(held[0] - 1), anyDigits(held.size() - 1));
      readDigits(state, held[0], held[0], atMost(held.substr(1)));
    }
    return state;
  };
  const StateId start = machine.AddState();
  machine.SetStart(start);
  std::vector<std::pair<std::string, StateId>> level{{"", start}};
  for (std::size_t length = 1; length <= largest.size(); ++length) {
    std::vector<std::pair<std::string, StateId>> next;
    for (const auto& [held, from] : level) {
      for (char c = length == 1 ? '1' : '0'; c <= '9'; ++c) {
        const StateId state = machine.AddState();
        machine.AddArc(from, Arc(c, c, noCost, state));
        machine.AddArc(state, Arc('/', '/', noCost, denominatorAfter(held + c, false)));
        next.emplace_back(held + c, state);
      }
    }
    level = std::move(next);
  }
  const StateId afterLonger = denominatorAfter("", true);
  StateId longer = machine.AddState();
  for (const auto& [held, from] : level) readDigits(from, '0', '9', longer);
  for (std::size_t length = largest.size() + 1; length <= kLongestCount; ++length) {
    machine.AddArc(longer, Arc('/', '/', noCost, afterLonger));
    if (length == kLongestCount) break;
    const StateId more = machine.AddState();
    readDigits(longer, '0', '9', more);
    longer = more;
  }
  std::vector<Fst> counted;
  for (int d = kSmallestCountedDenominator; d <= kLargestDenominator; ++d) counted.push_back(accept(std::to_string(d)));
  Fst denominatorRange = sequence({plus(digit()), accept("/"), optimize(unite(std::move(counted)))});
  return optimize(compose(machine, optimize(std::move(denominatorRange))));
}

// Units written after a number, read as the code route's measure tagger
// reads them: a one-letter unit only after a space ("5 m", never "5m"),
// others after a space or right after the number. "in" is read only right
// after the number: "2 in the box" is no length.
enum class Gap { Space, Either, None };
struct Unit {
  std::string_view symbol;
  Gap gap;
};
constexpr std::array<Unit, 53> kUnits{{
    {"mm", Gap::Either},    {"cm", Gap::Either},   {"m", Gap::Space},      {"km", Gap::Either},  {"in", Gap::None},
    {"ft", Gap::Either},    {"yd", Gap::Either},   {"mi", Gap::Either},    {"mg", Gap::Either},  {"g", Gap::Space},
    {"kg", Gap::Either},    {"lb", Gap::Either},   {"lbs", Gap::Either},   {"oz", Gap::Either},  {"t", Gap::Space},
    {"ml", Gap::Either},    {"l", Gap::Space},     {"L", Gap::Space},      {"gal", Gap::Either}, {"km/h", Gap::Either},
    {"kmh", Gap::Either},   {"kph", Gap::Either},  {"mph", Gap::Either},   {"m/s", Gap::Either}, {"mbps", Gap::Either},
    {"gbps", Gap::Either},  {"kbps", Gap::Either}, {"s", Gap::Space},      {"sec", Gap::Either}, {"min", Gap::Either},
    {"h", Gap::Space},      {"hr", Gap::Either},   {"hrs", Gap::Either},   {"\u00B0C", Gap::Either},
    {"C", Gap::Space},      {"\u00B0F", Gap::Either}, {"F", Gap::Space},   {"KB", Gap::Either},  {"MB", Gap::Either},
    {"GB", Gap::Either},    {"TB", Gap::Either},   {"sq ft", Gap::Either}, {"sq m", Gap::Either}, {"sq km", Gap::Either},
    {"Hz", Gap::Either},    {"kHz", Gap::Either},  {"MHz", Gap::Either},   {"GHz", Gap::Either}, {"psi", Gap::Either},
    {"atm", Gap::Either},   {"%", Gap::Either},    {"\u00B0K", Gap::Either}, {"cm\u00B3", Gap::Either},
}};

// The words that show "in" after a number and a space to be the unit: a
// word the preposition does not take, in small letters or all capitals
// ("a 15 in screen", "12 in x 8 in", "a 27 in TV"). Before a number, an
// article, a determiner, a name or the end of the text "in" stays the word
// ("5 in 2020", "3 in a row", "5 in London").
Fst inchWords() {
  Fst small = plus(byteRange('a', 'z'));
  Fst capitals = sequence({byteRange('A', 'Z'), plus(byteRange('A', 'Z'))});
  std::vector<Fst> taken;
  for (std::string_view word : tn::en::measure::words_taken_by_in()) taken.push_back(accept(word));
  Fst words;
  ::fst::Difference(optimize(unite({small, capitals})), optimize(unite(std::move(taken))), &words);
  return optimize(words);
}

// What shows "in" after a number and a space to be the unit, read with it:
// such a word, or a mark ("5 in.").
Fst shownInches() {
  std::vector<Fst> after{sequence({someSpaces(), nameToken(inchWords())})};
  for (char mark : std::string_view(".,;:!?)")) after.push_back(nameToken(accept(std::string(1, mark))));
  return optimize(unite(std::move(after)));
}

Fst gapBefore(Gap gap) {
  switch (gap) {
    case Gap::Space: return spaces();
    case Gap::Either: return optionalSpaces();
    case Gap::None: return accept("");
  }
  return accept("");
}

}  // namespace

Fst fractionClass() {
  Fst one = cross("1", "one");
  Fst simpleOne = sequence({field("numerator", one), field("denominator", denominators(true))});
  Fst simpleMany = sequence({field("numerator", compose(unite({accept("0"), byteRange('2', '9'),
                                                               sequence({byteRange('1', '9'), plus(byteRange('0', '9'))})}),
                                                        smallCount())),
                             field("denominator", denominators(false))});
  // 1 1/2: "one and a half"; 2 3/4: "two and three quarters".
  Fst whole = sequence({field("integer_part", smallCount()), spaces()});
  Fst half = sequence({field("numerator", cross("1", "a")), field("denominator", cross("/2", "half"))});
  Fst oneNotHalf = compose(sequence({accept("1/"), unite({accept("1"), byteRange('3', '9'),
                                                           sequence({byteRange('1', '9'), plus(byteRange('0', '9'))})})}),
                           simpleOne);
  // A count over as many or fewer fifths or smaller parts is left to
  // countOverCountClass.
  Fst shareTexts;
  ::fst::Difference(optimize(sequence({plus(digit()), accept("/"), plus(digit())})), countOverCount(), &shareTexts);
  Fst shares = compose(optimize(shareTexts), simpleMany);
  return optimize(unite({classToken("fraction", {simpleOne}), classToken("fraction", {shares}),
                         classToken("fraction", {whole, half, preserveOrder()}),
                         classToken("fraction", {whole, oneNotHalf, preserveOrder()}),
                         classToken("fraction", {whole, simpleMany, preserveOrder()})}));
}

Fst countOverCountClass() {
  const Fst counts = countOverCount();
  // Where the numbers' words would run together into one other number,
  // "over" stands between them: "20/7" (not "twenty seven"), "100/5",
  // "1000/999", a numerator of five digits or more spelled digit by digit.
  Fst anyDigits = star(digit());
  Fst runTogether = optimize(unite({
      sequence({anyDigits, byteRange('2', '9'), accept("0/"), digit()}),
      sequence({anyDigits, byteRange('1', '9'), accept("00/"), digit(), optional(digit())}),
      sequence({anyDigits, byteRange('1', '9'), accept("000/"), digit(), optional(digit()), optional(digit())}),
      sequence({byteRange('1', '9'), digit(), digit(), digit(), plus(digit()), accept("/"), plus(digit())}),
  }));
  Fst apart;
  ::fst::Difference(counts, runTogether, &apart);
  auto said = [](std::string_view between) {
    return nameToken(sequence({cardinalWords(), cross("/", between), cardinalWords()}));
  };
  return optimize(unite({compose(optimize(apart), said(" ")), compose(compose(counts, runTogether), said(" over "))}));
}

Fst measureClass() {
  Fst count = unite({zeroWord(), unseparatedWords(LastGroup::AndHundred, 9), integerWords(LastGroup::AndHundred, ",", 2, 6)});
  Fst oneCount = compose(sequence({star(accept("0")), accept("1")}), sequence({star(erase("0")), count}));
  Fst manyCount = compose(unite({sequence({byteRange('2', '9'), star(unite({byteRange('0', '9'), accept(",")}))}),
                                 sequence({accept("1"), plus(unite({byteRange('0', '9'), accept(",")}))}),
                                 accept("0")}),
                          count);
  Fst wholePart = unite({zeroWord(), unseparatedWords(LastGroup::AndHundred, 9), insert("zero")});
  Fst decimal = sequence({field("integer_part", wholePart), erase("."), field("fractional_part", spelledDigits())});
  Fst negativeDecimal = sequence({negativeField(), decimal, preserveOrder()});
  // 5 million m: the count, a space and a scale word in any case, and the
  // unit after a space, always in the plural.
  std::vector<Fst> scaleWords;
  for (std::string_view word : {"thousand", "million", "billion", "trillion"}) {
    scaleWords.push_back(sequence({anyCase(word), insert(word)}));
  }
  Fst scaled = sequence({count, spaces(), insert(" "), unite(std::move(scaleWords))});
  std::vector<Fst> singularUnits;
  std::vector<Fst> pluralUnits;
  // Before another token that shows the measure whole ("a 15 in screen",
  // "12 in x 8 in"): every unit, "in" after a space too; those before the
  // noun the measure describes are said in the singular whatever the count.
  std::vector<Fst> describingUnits;
  std::vector<Fst> singularUnitsBefore;
  std::vector<Fst> pluralUnitsBefore;
  // After a scale word: units that may stand after a space ("5 million in"
  // is no length).
  std::vector<Fst> scaledUnits;
  for (const Unit& unit : kUnits) {
    const std::string symbol(unit.symbol);
    const std::string singular = wordsAfter(tn::en::measure::parse("1 " + symbol), "one");
    const std::string plural = wordsAfter(tn::en::measure::parse("2 " + symbol), "two");
    Fst gap = gapBefore(unit.gap);
    singularUnits.push_back(sequence({gap, field("units", sequence({erase(symbol), insert(singular)}))}));
    pluralUnits.push_back(sequence({gap, field("units", sequence({erase(symbol), insert(plural)}))}));
    if (unit.gap != Gap::None) scaledUnits.push_back(field("units", sequence({erase(symbol), insert(plural)})));
    Fst gapBeforeAnother = unit.gap == Gap::None ? optionalSpaces() : gapBefore(unit.gap);
    if (unit.gap != Gap::None) {
      describingUnits.push_back(sequence({gapBeforeAnother, field("units", sequence({erase(symbol), insert(singular)}))}));
    }
    singularUnitsBefore.push_back(sequence({gapBeforeAnother, field("units", sequence({erase(symbol), insert(singular)}))}));
    pluralUnitsBefore.push_back(sequence({gapBeforeAnother, field("units", sequence({erase(symbol), insert(plural)}))}));
  }
  Fst singular = optimize(unite(std::move(singularUnits)));
  Fst plural = optimize(unite(std::move(pluralUnits)));
  std::vector<Fst> forms;
  forms.push_back(classToken("measure", {insert("cardinal { "), field("integer", oneCount), insert("} "), singular}));
  forms.push_back(classToken("measure", {insert("cardinal { "), field("integer", manyCount), insert("} "), plural}));
  forms.push_back(classToken("measure", {insert("decimal { "), decimal, insert("} "), plural}));
  // -1 kg: minus one kilogram; -3.5 °C: minus three point five degrees.
  forms.push_back(
      classToken("measure", {insert("cardinal { "), negativeField(), field("integer", oneCount), insert("} "), singular}));
  forms.push_back(
      classToken("measure", {insert("cardinal { "), negativeField(), field("integer", manyCount), insert("} "), plural}));
  forms.push_back(classToken("measure", {insert("decimal { "), negativeDecimal, insert("} "), plural}));
  forms.push_back(classToken("measure", {insert("cardinal { "), field("integer", scaled), insert("} "), spaces(), unite(std::move(scaledUnits))}));
  // "a 15 in screen": the unit "in" after a space, with the token that shows it.
  const std::string inch = wordsAfter(tn::en::measure::parse("1 in"), "one");
  const std::string inches = wordsAfter(tn::en::measure::parse("2 in"), "two");
  auto spacedIn = [&](const std::string& name) {
    return sequence({spaces(), field("units", sequence({erase("in"), insert(name)}))});
  };
  const Fst shown = shownInches();
  forms.push_back(sequence({classToken("measure", {insert("cardinal { "), field("integer", oneCount), insert("} "), spacedIn(inch)}), shown}));
  forms.push_back(sequence({classToken("measure", {insert("cardinal { "), field("integer", manyCount), insert("} "), spacedIn(inches)}), shown}));
  forms.push_back(sequence({classToken("measure", {insert("decimal { "), decimal, insert("} "), spacedIn(inches)}), shown}));
  // "2 lbs. of rice": a unit abbreviated with a full stop inside a sentence,
  // where a word in small letters follows; at the sentence's end the stop
  // is the sentence's own ("It weighs 3 lbs.").
  std::vector<Fst> dottedOne;
  std::vector<Fst> dottedMany;
  for (std::string_view symbol : tn::en::measure::units_written_with_a_stop()) {
    const std::string singularName = wordsAfter(tn::en::measure::parse("1 " + std::string(symbol)), "one");
    const std::string pluralName = wordsAfter(tn::en::measure::parse("2 " + std::string(symbol)), "two");
    const std::string dotted = std::string(symbol) + ".";
    dottedOne.push_back(sequence({spaces(), field("units", sequence({erase(dotted), insert(singularName)}))}));
    dottedMany.push_back(sequence({spaces(), field("units", sequence({erase(dotted), insert(pluralName)}))}));
  }
  Fst smallWordAfter = sequence({someSpaces(), nameToken(plus(byteRange('a', 'z')))});
  forms.push_back(sequence({classToken("measure", {insert("cardinal { "), field("integer", oneCount), insert("} "),
                                                   unite(std::move(dottedOne))}),
                            smallWordAfter}));
  forms.push_back(sequence({classToken("measure", {insert("cardinal { "), field("integer", manyCount), insert("} "),
                                                   unite(dottedMany)}),
                            smallWordAfter}));
  forms.push_back(sequence({classToken("measure", {insert("decimal { "), decimal, insert("} "), unite(std::move(dottedMany))}),
                            smallWordAfter}));
  // A count and its unit before a noun they describe, after an article or a
  // determiner of one thing, in the singular ("a 15 in screen" "a fifteen
  // inch screen", "the 100 m sprint"), dimensions joined by "x" or "by" and
  // measures said one after the other included ("a 12 in x 8 in frame", "a
  // 6 ft 4 in striker"); dimensions otherwise counted ("12 in x 8 in"
  // "twelve inches by eight inches").
  // Counts up to five digits or two groups ("a 1,500 m climb"), which keeps
  // the grammar small: the forms below hold several copies of the count.
  Fst shortCount = unite({zeroWord(), unseparatedWords(LastGroup::AndHundred, 5),
                          integerWords(LastGroup::AndHundred, ",", 2, 2)});
  Fst shortOne = compose(sequence({star(accept("0")), accept("1")}), sequence({star(erase("0")), shortCount}));
  Fst shortMany = compose(unite({sequence({byteRange('2', '9'), star(unite({byteRange('0', '9'), accept(",")}))}),
                                 sequence({accept("1"), plus(unite({byteRange('0', '9'), accept(",")}))}),
                                 accept("0")}),
                          shortCount);
  Fst shortWhole = unite({zeroWord(), unseparatedWords(LastGroup::AndHundred, 5), insert("zero")});
  Fst shortDecimal =
      sequence({field("integer_part", shortWhole), erase("."), field("fractional_part", spelledDigits())});
  auto describing = [&](const Fst& units) {
    return unite({classToken("measure", {insert("cardinal { "), field("integer", unite({shortOne, shortMany})), insert("} "), units}),
                  classToken("measure", {insert("decimal { "), shortDecimal, insert("} "), units})});
  };
  // "a 2 lb. bag": units abbreviated with a full stop too.
  for (std::string_view symbol : tn::en::measure::units_written_with_a_stop()) {
    const std::string singularName = wordsAfter(tn::en::measure::parse("1 " + std::string(symbol)), "one");
    describingUnits.push_back(
        sequence({spaces(), field("units", sequence({erase(std::string(symbol) + "."), insert(singularName)}))}));
  }
  Fst describingOther = optimize(describing(optimize(unite(std::move(describingUnits)))));
  Fst describingInch = optimize(describing(sequence({optionalSpaces(), field("units", sequence({erase("in"), insert(inch)}))})));
  Fst joiner = sequence({someSpaces(), nameToken(unite({cross("x", "by"), cross("X", "by"), accept("by")})), someSpaces()});
  Fst letters = plus(unite({byteRange('a', 'z'), byteRange('A', 'Z')}));
  Fst noun;
  ::fst::Difference(optimize(letters), inCommonCases(tn::en::measure::words_after_a_counted_measure()), &noun);
  Fst inchNoun;
  ::fst::Difference(inchWords(), inCommonCases(tn::en::measure::words_after_a_counted_measure()), &inchNoun);
  Fst lastDimension = unite({sequence({describingOther, someSpaces(), nameToken(optimize(noun))}),
                             sequence({describingInch, someSpaces(), nameToken(optimize(inchNoun))})});
  forms.push_back(sequence({nameToken(inCommonCases(tn::en::measure::describing_determiners())), someSpaces(),
                            star(sequence({unite({describingOther, describingInch}), unite({joiner, someSpaces()})})),
                            lastDimension}));
  auto counted = [&]() {
    Fst singularBefore = optimize(unite(singularUnitsBefore));
    Fst pluralBefore = optimize(unite(pluralUnitsBefore));
    return unite({classToken("measure", {insert("cardinal { "), field("integer", shortOne), insert("} "), singularBefore}),
                  classToken("measure", {insert("cardinal { "), field("integer", shortMany), insert("} "), pluralBefore}),
                  classToken("measure", {insert("decimal { "), shortDecimal, insert("} "), pluralBefore})});
  };
  Fst countedMeasure = optimize(counted());
  forms.push_back(sequence({countedMeasure, plus(sequence({joiner, countedMeasure}))}));
  return optimize(unite(std::move(forms)));
}

}  // namespace textnorm::grammars::en
