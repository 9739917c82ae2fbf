// The French classes: cardinals, ordinals, decimals, fractions and dates,
// each written as one tagged token whose values are already French words;
// amounts, times, versions and scores as name tokens of French words.

#include "textnorm/grammars/common/JoinedNumbers.h"
#include "textnorm/grammars/common/NumericDate.h"
#include "textnorm/grammars/common/RangeGrammar.h"
#include "textnorm/grammars/common/SignGrammar.h"
#include "textnorm/grammars/common/TelephoneGrammar.h"
#include "textnorm/grammars/common/TokenFrame.h"
#include "textnorm/grammars/en/TaggedText.h"
#include "textnorm/grammars/fr/FrenchAmountClasses.h"
#include "textnorm/grammars/fr/FrenchGrammars.h"
#include "textnorm/grammars/fr/FrenchNumbers.h"

#include <array>
#include <string>

namespace textnorm::grammars::fr {

namespace {

using en::classToken;
using en::field;
using en::preserveOrder;

// Whole numbers below a trillion, plain or grouped by (no-break) spaces or
// full stops.
const Fst& number() {
  static const Fst words = numberWords(frenchNumbers(), {" ", "\u00A0", "\u202F", "."}, 4, "zéro");
  return words;
}

Fst negative() { return field("negative", cross("-", "moins")); }

Fst cardinal() { return classToken("cardinal", {optional(negative()), field("integer", number())}); }

Fst ordinal() {
  StringPairs pairs;
  for (std::uint64_t n = 1; n <= 999; ++n) {
    const std::string word = ordinalWord(n);
    for (std::string_view mark : {"e", "ème", "ᵉ"}) {
      if (n > 1) pairs.emplace_back(std::to_string(n) + std::string(mark), word);
    }
  }
  for (std::string_view mark : {"er", "ᵉʳ"}) pairs.emplace_back("1" + std::string(mark), "premier");
  for (std::string_view mark : {"re", "ère", "ʳᵉ"}) pairs.emplace_back("1" + std::string(mark), "première");
  return classToken("ordinal", {field("integer", table(pairs))});
}

Fst decimal() {
  return classToken("decimal", {optional(negative()), field("integer_part", number()), erase(","),
                                field("fractional_part", digitByDigit(digitWords(), " ")), preserveOrder()});
}

// "demi", "tiers", "quart", then ordinals ("cinquième"); plural after a
// numerator above one, except the invariable "tiers".
std::string denominatorWord(std::uint64_t d, bool plural) {
  std::string word = d == 2 ? "demi" : d == 3 ? "tiers" : d == 4 ? "quart" : ordinalWord(d);
  if (plural && d != 3) word += "s";
  return word;
}

Fst fraction() {
  StringPairs single;
  StringPairs many;
  for (std::uint64_t d = 2; d <= 100; ++d) {
    single.emplace_back(std::to_string(d), denominatorWord(d, false));
    many.emplace_back(std::to_string(d), denominatorWord(d, true));
  }
  Fst numerators = numberWords(frenchNumbers(), {}, 1);
  Fst several = compose(unite({oneOf("23456789"), sequence({byteRange('1', '9'), plus(byteRange('0', '9'))})}), numerators);
  Fst simple = unite({sequence({field("numerator", cross("1", "un")), erase("/"), field("denominator", table(single))}),
                      sequence({field("numerator", several), erase("/"), field("denominator", table(many))})});
  Fst whole = sequence({field("integer_part", number()), plus(oneOf(" ", false))});
  return unite({classToken("fraction", {simple}), classToken("fraction", {whole, simple, preserveOrder()})});
}

Fst date() {
  static const std::vector<std::string> kMonths{"janvier", "février", "mars",      "avril",   "mai",      "juin",
                                                "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};
  StringPairs months;
  for (const std::string& name : kMonths) months.emplace_back(name, name);
  StringPairs days;
  for (std::uint64_t d = 1; d <= 31; ++d) {
    const std::string words = d == 1 ? "premier" : belowThousand(d, true);
    days.emplace_back(std::to_string(d), words);
    if (d < 10) days.emplace_back("0" + std::to_string(d), words);
  }
  // "13/12/2026", "01-02-26": said as "13 décembre 2026".
  StringPairs shortYears;
  for (std::uint64_t y = 0; y <= 99; ++y) shortYears.emplace_back((y < 10 ? "0" : "") + std::to_string(y), y == 0 ? "zéro" : belowThousand(y, true));
  StringPairs years;
  for (std::uint64_t y = 1000; y <= 2199; ++y) years.emplace_back(std::to_string(y), spokenValue(frenchNumbers(), y));
  // After full stops only a year of four digits makes a date: "1.2.3" is a
  // version.
  const Fst anyYear = unite({table(years), table(shortYears)});
  Fst numeric = unite({numericDate(table(days), monthByNumber(kMonths), anyYear, {"/", "-"}),
                       numericDate(table(days), monthByNumber(kMonths), table(years), {"."})});
  days.emplace_back("1er", "premier");
  days.emplace_back("1ᵉʳ", "premier");
  Fst gap = plus(oneOf(" ", false));
  Fst dayMonth = sequence({field("day", table(days)), gap, field("month", table(months))});
  return unite({classToken("date", {dayMonth}),
                classToken("date", {dayMonth, gap, field("year", table(years)), preserveOrder()}),
                classToken("date", {numeric})});
}

const TelephoneWords& telephoneWords() {
  static const TelephoneWords words = [] {
    TelephoneWords w;
    w.digits = digitWords();
    w.plus = "plus";
    w.extension = "poste";
    w.extensionNumber = number();
    return w;
  }();
  return words;
}

// Points, commas, colons and slashes join the numbers and letters around
// them into one written token ("2.35", "2:1", "4.3BSD"): it reads whole or
// stays as written, never with the mark left between number words.
constexpr std::string_view kJoiningMarks = ".,/:";

// "12.05.1990" is a date before it is numbers joined by points.
constexpr float kPointedExtra = 0.1F;

// "§ 5", "n° 5": the sign is read before the number.
Fst numberSign() {
  return numberAfterSign({{"§", "paragraphe"}, {"N°", "numéro"}, {"n°", "numéro"}, {"No.", "numéro"}}, number());
}


}  // namespace

Fst classifier() {
  // One machine for all classes: their common beginnings (a number starts
  // most of them) are followed once while a text is read.
  const Fst rangeFrom = rangeStart(unite({number(), sequence({number(), cross(",", " virgule "), digitByDigit(digitWords(), " ")})}),
                                   "moins", "à");
  return grammars::classifier({unite({cardinal(), ordinal(), decimal(), fraction(), date(), moneyClass(number()),
                                      measureClass(number()), timeClass(),
                                      weighted(pointedNumbers(number(), digitWords(), "point"), kPointedExtra),
                                      commaThousands(number()),
                                      colonScore(number(), "à"), telephoneClass(telephoneWords()), numberSign(),
                                      numberList(number())})},
                              Spacing::Spaced, {}, {}, kJoiningMarks, {rangeFrom});
}

Fst verbalizer() {
  return grammars::verbalizer(
      {
          {"cardinal", {{"negative", "", ""}, {"integer", "", ""}}},
          {"ordinal", {{"integer", "", ""}}},
          {"decimal", {{"negative", "", ""}, {"integer_part", "", ""}, {"fractional_part", "virgule", ""}}},
          {"fraction", {{"integer_part", "", "et"}, {"numerator", "", ""}, {"denominator", "", ""}}},
          {"date", {{"day", "", ""}, {"month", "", ""}, {"year", "", ""}}},
      },
      Spacing::Spaced, {telephoneReading(telephoneWords())});
}

}  // namespace textnorm::grammars::fr
