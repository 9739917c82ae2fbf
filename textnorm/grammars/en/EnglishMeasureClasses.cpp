// Fractions and measures.

#include "textnorm/grammars/common/TokenFrame.h"
#include "textnorm/grammars/en/EnglishClasses.h"
#include "textnorm/grammars/en/EnglishNumbers.h"
#include "textnorm/grammars/en/TaggedText.h"

#include "textnorm/src/tn/en/NumberWords.h"
#include "textnorm/src/tn/en/Taggers.h"

#include <fst/difference.h>

#include <array>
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
// from fifths on, a count over a denominator is two numbers ("9/11",
// "24/7") unless it is surely a share, as the code route's fraction tagger
// reads it.
constexpr int kSmallestCountedDenominator = 5;
// The largest denominator whose shares are told by more than a count of
// one ("3/16", "5/64").
constexpr int kLargestSizedDenominator = 64;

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

// "N/D" where N is a number of one to six digits and D a denominator from
// fifths to thousandths, both without leading zero, which is no sure share
// of a whole ("9/11", "24/7", "7/5"; not "1/5", "3/5" or "5/16").
Fst countOverCount() {
  std::vector<Fst> lengths;
  for (int length = 1; length <= 6; ++length) {
    std::vector<Fst> bytes{byteRange('1', '9')};
    for (int i = 1; i < length; ++i) bytes.push_back(digit());
    lengths.push_back(sequence(std::move(bytes)));
  }
  std::vector<Fst> denominators;
  std::vector<Fst> shares;
  for (int d = kSmallestCountedDenominator; d <= kLargestDenominator; ++d) {
    denominators.push_back(accept(std::to_string(d)));
    const int largestNumerator = d <= kLargestSizedDenominator ? d : 1;
    for (int n = 1; n <= largestNumerator; ++n) {
      if (tn::en::fraction::is_share(n, d)) shares.push_back(accept(std::to_string(n) + "/" + std::to_string(d)));
    }
  }
  Fst all = sequence({unite(std::move(lengths)), accept("/"), optimize(unite(std::move(denominators)))});
  Fst counts;
  ::fst::Difference(optimize(all), optimize(unite(std::move(shares))), &counts);
  return optimize(counts);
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

// The words that show "in" after a number and a space to be the unit, as
// the code route's sentence rules take them: a word that shows a size ("a
// 15 in screen", "5 in wide", "2 in of rain", "a 65 in TV") or the "x" of
// another dimension ("12 in x 8 in"). Before any other word "in" stays the
// preposition ("5 in favor", "5 in 2020").
Fst inchWords() {
  return optimize(unite({inCommonCases(tn::en::measure::words_showing_inches()),
                         inCommonCases(tn::en::measure::size_adjectives()), accept("x"), accept("X")}));
}

// What the inches of a size stated before a mark cost beyond their tokens:
// the form holds the two words before the count, and more than those cost
// as names, so that "in." before a word in small letters is read as the
// abbreviation with that word ("The snow is 5 in. deep").
constexpr float kSizeStatedExtra = 2.0F;

// A mark right after a token ("5 in.").
Fst markAfter() {
  std::vector<Fst> marks;
  for (char mark : std::string_view(".,;:!?)")) marks.push_back(nameToken(accept(std::string(1, mark))));
  return optimize(unite(std::move(marks)));
}

// What shows "in" after a number and a space to be the unit, read with it:
// a thing a size is given for, "of" or the "x" of another dimension; or an
// adjective of length where the size ends with it, before a mark or a word
// that goes on after a size ("5 in wide.", "5 in long and"), not before a
// noun ("2 in high school").
Fst shownInches() {
  const Fst noun = sequence({someSpaces(), nameToken(unite({inCommonCases(tn::en::measure::words_showing_inches()),
                                                            accept("x"), accept("X")}))});
  const Fst goesOn =
      unite({markAfter(), sequence({someSpaces(), nameToken(inCommonCases(tn::en::measure::words_after_a_size()))})});
  const Fst adjective =
      sequence({someSpaces(), nameToken(inCommonCases(tn::en::measure::size_adjectives())), goesOn});
  return optimize(unite({noun, adjective}));
}

// The words before a count that state the size that "in" and a mark end
// ("The shelf is 5 in.", "is about 5 in."), with the word before them,
// which is not "there" ("There were 2 in."); before the sentence's end
// "in" is otherwise the adverb ("We let 3 in.").
Fst sizeStated() {
  Fst word;
  ::fst::Difference(optimize(plus(unite({byteRange('a', 'z'), byteRange('A', 'Z'), accept("'")}))),
                    inCommonCases({"there"}), &word);
  const Fst estimate = sequence({nameToken(inCommonCases(tn::en::measure::estimates())), someSpaces()});
  // "It's" holds the word before "is".
  const Fst statement = unite({sequence({nameToken(optimize(word)), someSpaces(),
                                         nameToken(inCommonCases(tn::en::measure::words_stating_a_size()))}),
                               nameToken(sequence({inCommonCases(tn::en::measure::words_holding_is()),
                                                   unite({accept("'s"), accept("\u2019s")})}))});
  return sequence({statement, someSpaces(), optional(estimate)});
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
  // A count over fifths or smaller parts that is no sure share is left to
  // countOverCountClass.
  Fst shareTexts;
  ::fst::Difference(optimize(sequence({plus(digit()), accept("/"), plus(digit())})), countOverCount(), &shareTexts);
  Fst shares = compose(optimize(shareTexts), simpleMany);
  // "2/5 of the votes": a share, as "of" shows.
  Fst sharesOf = sequence({classToken("fraction", {compose(countOverCount(), simpleMany)}), someSpaces(),
                           nameToken(accept("of"))});
  // "1/2 oz. gin": a share before a unit abbreviated with a full stop, read
  // as the code route reads them, so that the slash is not left between the
  // numbers of a measure "2 oz."; less than one of a unit with its name for
  // one ("one half ounce"), more shares with its name for more ("five
  // quarters ounces").
  StringPairs dottedOne;
  StringPairs dottedMany;
  for (std::string_view symbol : tn::en::measure::units_written_with_a_stop()) {
    const std::string dotted = std::string(symbol) + ".";
    dottedOne.emplace_back(dotted, wordsAfter(tn::en::measure::parse("1 " + std::string(symbol)), "one"));
    dottedMany.emplace_back(dotted, wordsAfter(tn::en::measure::parse("2 " + std::string(symbol)), "two"));
  }
  std::vector<Fst> belowOne;
  for (int d = 2; d <= kLargestSizedDenominator; ++d) {
    for (int n = 2; n < d; ++n) {
      if (tn::en::fraction::is_share(n, d)) belowOne.push_back(accept(std::to_string(n) + "/" + std::to_string(d)));
    }
  }
  const Fst belowOneTexts = optimize(unite(std::move(belowOne)));
  Fst sharesBelowOne = compose(belowOneTexts, simpleMany);
  Fst otherShareTexts;
  ::fst::Difference(optimize(shareTexts), belowOneTexts, &otherShareTexts);
  Fst otherShares = compose(optimize(otherShareTexts), simpleMany);
  Fst shareBeforeUnit = unite({sequence({unite({classToken("fraction", {simpleOne}), classToken("fraction", {sharesBelowOne})}),
                                         someSpaces(), nameToken(table(dottedOne))}),
                               sequence({unite({classToken("fraction", {otherShares}),
                                                classToken("fraction", {whole, half, preserveOrder()}),
                                                classToken("fraction", {whole, oneNotHalf, preserveOrder()}),
                                                classToken("fraction", {whole, simpleMany, preserveOrder()})}),
                                         someSpaces(), nameToken(table(dottedMany))})});
  return optimize(unite({classToken("fraction", {simpleOne}), classToken("fraction", {shares}), sharesOf, shareBeforeUnit,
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
  const Fst spacedInches = optimize(unite({
      classToken("measure", {insert("cardinal { "), field("integer", oneCount), insert("} "), spacedIn(inch)}),
      classToken("measure", {insert("cardinal { "), field("integer", manyCount), insert("} "), spacedIn(inches)}),
      classToken("measure", {insert("decimal { "), decimal, insert("} "), spacedIn(inches)})}));
  forms.push_back(sequence({spacedInches, shownInches()}));
  forms.push_back(weighted(sequence({sizeStated(), spacedInches, markAfter()}), kSizeStatedExtra));
  // The rest of a length in feet ("6 ft 4 in"), and a count a size is
  // measured with ("It rained 2 in overnight").
  const std::string foot = wordsAfter(tn::en::measure::parse("1 ft"), "one");
  const std::string feet = wordsAfter(tn::en::measure::parse("2 ft"), "two");
  auto feetUnit = [](const std::string& name) {
    return sequence({optionalSpaces(), field("units", sequence({erase("ft"), insert(name)}))});
  };
  const Fst countedFeet = optimize(unite({
      classToken("measure", {insert("cardinal { "), field("integer", oneCount), insert("} "), feetUnit(foot)}),
      classToken("measure", {insert("cardinal { "), field("integer", manyCount), insert("} "), feetUnit(feet)})}));
  forms.push_back(sequence({countedFeet, someSpaces(), spacedInches}));
  forms.push_back(sequence({nameToken(inCommonCases(tn::en::measure::words_before_a_measured_size())), someSpaces(),
                            spacedInches}));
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
  // "a 6 ft 4 in striker": the inches after feet describe any noun.
  Fst describingFeet = optimize(describing(feetUnit(foot)));
  Fst lastDimension = unite({sequence({describingOther, someSpaces(), nameToken(optimize(noun))}),
                             sequence({describingInch, someSpaces(), nameToken(optimize(inchNoun))}),
                             sequence({describingFeet, someSpaces(), describingInch, someSpaces(), nameToken(optimize(noun))})});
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
