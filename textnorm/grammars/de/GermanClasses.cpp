// The German classes: each reads one written expression and writes one
// tagged token whose values are already German words.

#include "textnorm/grammars/common/ElectronicGrammar.h"
#include "textnorm/grammars/common/NumericDate.h"
#include "textnorm/grammars/common/RangeGrammar.h"
#include "textnorm/grammars/common/SignGrammar.h"
#include "textnorm/grammars/common/TelephoneGrammar.h"
#include "textnorm/grammars/common/TokenFrame.h"
#include "textnorm/grammars/de/GermanGrammars.h"
#include "textnorm/grammars/de/GermanNumbers.h"
#include "textnorm/grammars/en/TaggedText.h"

#include <array>
#include <string>

namespace textnorm::grammars::de {

namespace {

using en::classToken;
using en::field;
using en::preserveOrder;

std::string twoDigits(std::uint64_t n) { return std::string{static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)}; }

// Whole numbers below a trillion: plain runs or grouped by full stops or
// (no-break) spaces.
const Fst& number() {
  static const Fst words = numberWords(germanNumbers(), {".", "\u00A0", "\u202F"}, 4, "null");
  return words;
}

// A count of one unit before a noun ("ein Euro", "ein Kilometer").
const Fst& count() {
  static const Fst words = [] {
    Fst notOne = unite({oneOf("023456789"), sequence({byteRange(1, 255), plus(byteRange(1, 255))})});
    return optimize(unite({cross("1", "ein"), compose(notOne, number())}));
  }();
  return words;
}

Fst negative() { return field("negative", cross("-", "minus")); }

Fst fractionDigits() { return digitByDigit(digitWords(), " "); }

Fst spaceOrNone() { return optional(someSpaces()); }

Fst cardinal() { return classToken("cardinal", {optional(negative()), field("integer", number())}); }

Fst section() { return numberAfterSign({{"§", "Paragraf"}, {"§§", "Paragrafen"}}, number()); }

Fst ordinal() {
  StringPairs pairs;
  for (std::uint64_t n = 1; n <= 9999; ++n) pairs.emplace_back(std::to_string(n) + ".", ordinalWord(n));
  // Only before a word: a number and a full stop at the end of a sentence
  // stay a number and a mark.
  return classToken("ordinal", {field("integer", table(pairs)), someSpaces()});
}

Fst decimal() {
  Fst body = sequence({field("integer_part", number()), erase(","), field("fractional_part", fractionDigits())});
  return classToken("decimal", {optional(negative()), body, preserveOrder()});
}

struct Currency {
  std::string_view sign;
  std::string_view major;
  std::string_view minor;
};

constexpr std::array<Currency, 3> kCurrencies{{{"€", "Euro", "Cent"}, {"$", "Dollar", "Cent"}, {"£", "Pfund", "Pence"}}};

// Cents: two digits, 01 to 99.
Fst cents() {
  StringPairs pairs;
  for (std::uint64_t c = 1; c <= 99; ++c) pairs.emplace_back(twoDigits(c), spokenValue(germanNumbers(), c));
  return table(pairs);
}

// A scale word after an amount ("Millionen", "Mio."), said before the
// currency: "€5 Millionen" and "2,5 Mrd. €" are "fünf Millionen Euro" and
// "zwei Komma fünf Milliarden Euro".
Fst scale(bool single) {
  struct Scale {
    std::string_view one, many;
    std::vector<std::string_view> singular, plural;
  };
  static const std::array<Scale, 2> kScales{{{"Million", "Millionen", {"Million", "Mio."}, {"Millionen", "Mio."}},
                                             {"Milliarde", "Milliarden", {"Milliarde", "Mrd."}, {"Milliarden", "Mrd."}}}};
  std::vector<Fst> forms;
  for (const Scale& scale : kScales) {
    std::vector<Fst> written;
    for (std::string_view word : single ? scale.singular : scale.plural) written.push_back(erase(word));
    forms.push_back(sequence({someSpaces(), unite(std::move(written)), field("quantity", insert(single ? scale.one : scale.many))}));
  }
  return unite(std::move(forms));
}

// The amount is read once; the currency is written where it is known: after
// the amount when the sign follows it, before the amount when the sign leads
// (the verbalizer then speaks it after the amount).
Fst money() {
  std::vector<Fst> wholeEndings;
  std::vector<Fst> centsEndings;
  std::vector<Fst> scaledEndings;
  std::vector<Fst> leadingSigns;
  std::vector<Fst> onlyCents;
  for (const Currency& currency : kCurrencies) {
    const std::string sign(currency.sign);
    Fst major = field("currency_maj", insert(std::string(currency.major)));
    Fst minor = field("currency_min", insert(std::string(currency.minor)));
    Fst signAfter = sequence({spaceOrNone(), erase(sign)});
    wholeEndings.push_back(sequence({optional(unite({erase(",00"), erase(",-")})), major, signAfter}));
    // "5 Euro": the currency's own word after the amount.
    wholeEndings.push_back(sequence({someSpaces(), erase(std::string(currency.major)), major}));
    centsEndings.push_back(sequence({major, field("fractional_part", cents()), signAfter}));
    scaledEndings.push_back(sequence({major, signAfter}));
    leadingSigns.push_back(sequence({erase(sign), spaceOrNone(), major}));
    Fst centsField = sequence({erase("0,"), field("fractional_part", cents())});
    onlyCents.push_back(sequence({centsField, minor, signAfter}));
    onlyCents.push_back(sequence({erase(sign), spaceOrNone(), centsField, minor}));
  }
  // Read along with the amounts without a scale word, so that their readings
  // share the number's words.
  Fst amount = field("integer_part", count());
  Fst one = field("integer_part", cross("1", "eine"));
  Fst several = field("integer_part", compose(unite({oneOf("023456789"), sequence({byteRange('1', '9'), plus(byteRange('0', '9'))})}), count()));
  Fst decimal = sequence({field("integer_part", number()), erase(","),
                          field("fractional_part", sequence({insert("Komma "), fractionDigits()}))});
  Fst scaled = unite({sequence({one, scale(true)}), sequence({unite({several, decimal}), scale(false)})});
  Fst after = sequence({amount, unite({unite(std::move(wholeEndings)),
                                       sequence({erase(","), unite(std::move(centsEndings)), preserveOrder()})})});
  Fst before = sequence({unite(leadingSigns), amount,
                         optional(unite({erase(",00"), erase(",-"),
                                         sequence({erase(","), field("fractional_part", cents()), preserveOrder()})}))});
  return unite({classToken("money", {after}), classToken("money", {before}),
                classToken("money", {scaled, unite(std::move(scaledEndings)), preserveOrder()}),
                classToken("money", {unite(std::move(leadingSigns)), scaled, preserveOrder()}),
                classToken("money", {unite(std::move(onlyCents))})});
}

const std::vector<std::string> kMonths{"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                                       "Juli",   "August",  "September", "Oktober", "November", "Dezember"};

Fst month() {
  static constexpr std::array<std::string_view, 12> kShort{"Jan.", "Feb.", "Mär.", "Apr.", "", "",
                                                           "", "Aug.", "Sep.", "Okt.", "Nov.", "Dez."};
  StringPairs pairs;
  for (std::size_t m = 0; m < 12; ++m) {
    pairs.emplace_back(kMonths[m], kMonths[m]);
    if (!kShort[m].empty()) pairs.emplace_back(std::string(kShort[m]), kMonths[m]);
  }
  pairs.emplace_back("Sept.", "September");
  return table(pairs);
}

Fst year() {
  StringPairs pairs;
  for (std::uint64_t y = 1000; y <= 2199; ++y) pairs.emplace_back(std::to_string(y), yearWords(y));
  return table(pairs);
}

// A year of two digits, said as its number ("26" sechsundzwanzig).
Fst shortYear() {
  StringPairs pairs;
  for (std::uint64_t y = 0; y <= 99; ++y) pairs.emplace_back(twoDigits(y), y == 0 ? "null" : spokenValue(germanNumbers(), y));
  return table(pairs);
}

Fst date() {
  StringPairs days;
  for (std::uint64_t d = 1; d <= 31; ++d) {
    days.emplace_back(std::to_string(d) + ".", ordinalWord(d) + "r");
    if (d < 10) days.emplace_back(twoDigits(d) + ".", ordinalWord(d) + "r");
  }
  Fst day = field("day", table(days));
  // "13.12.2026", "13/12/26", "13-12-2026": said as "13. Dezember 2026".
  StringPairs numericDays;
  for (const auto& [written, spoken] : days) numericDays.emplace_back(written.substr(0, written.size() - 1), spoken);
  Fst numeric = numericDate(table(numericDays), monthByNumber(kMonths), unite({year(), shortYear()}), {".", "/", "-"});
  Fst withYear = sequence({day, someSpaces(), field("month", month()), someSpaces(), field("year", year()), preserveOrder()});
  Fst withoutYear = sequence({day, someSpaces(), field("month", month())});
  Fst monthYear = sequence({field("month", month()), someSpaces(), field("year", year())});
  // A year of the last millennium on its own is said in hundreds.
  StringPairs years;
  for (std::uint64_t y = 1100; y <= 1999; ++y) years.emplace_back(std::to_string(y), yearWords(y));
  return unite({classToken("date", {withYear}), classToken("date", {withoutYear}), classToken("date", {monthYear}),
                classToken("date", {field("year", table(years))}), classToken("date", {numeric})});
}

// "1914-1918", "5-10 km", "1,5 - 2 Stunden", "9:00-17:00 Uhr": the first end
// of a range, a year of the last millennium said in hundreds as the date
// reads it.
Fst rangeFrom() {
  StringPairs years;
  for (std::uint64_t y = 1100; y <= 1999; ++y) years.emplace_back(std::to_string(y), yearWords(y));
  Fst decimal = sequence({number(), cross(",", " Komma "), fractionDigits()});
  // "9:00-17:00 Uhr": a clock time, its "Uhr" said at once.
  StringPairs clock;
  for (std::uint64_t h = 0; h <= 24; ++h) {
    const std::string hour = (h == 1 ? std::string("ein") : h == 0 ? "null" : spokenValue(germanNumbers(), h)) + " Uhr";
    for (const std::string& written : {std::to_string(h), twoDigits(h)}) {
      clock.emplace_back(written + ":00", hour);
      for (std::uint64_t m = 1; m <= 59; ++m) {
        clock.emplace_back(written + ":" + twoDigits(m), hour + " " + spokenValue(germanNumbers(), m));
      }
      if (h >= 10) break;
    }
  }
  return rangeStart(unite({table(years), weighted(number(), 0.1F), decimal, table(clock)}), "minus", "bis");
}

Fst time() {
  StringPairs hours;
  StringPairs minutes;
  for (std::uint64_t h = 0; h <= 24; ++h) {
    const std::string words = h == 1 ? "ein" : h == 0 ? "null" : spokenValue(germanNumbers(), h);
    hours.emplace_back(std::to_string(h), words);
    if (h < 10) hours.emplace_back(twoDigits(h), words);
  }
  for (std::uint64_t m = 1; m <= 59; ++m) minutes.emplace_back(twoDigits(m), spokenValue(germanNumbers(), m));
  Fst uhr = optional(sequence({someSpaces(), erase("Uhr")}));
  Fst full = sequence({field("hours", table(hours)), erase(":"), field("minutes", table(minutes)), uhr});
  Fst whole = sequence({field("hours", table(hours)), erase(":00"), uhr});
  return unite({classToken("time", {full}), classToken("time", {whole})});
}

const TelephoneWords& telephoneWords() {
  static const TelephoneWords words = [] {
    TelephoneWords w;
    w.digits = digitWords();
    w.plus = "plus";
    w.trunkPrefix = true;
    return w;
  }();
  return words;
}

const ElectronicWords& electronicWords() {
  static const ElectronicWords words = [] {
    ElectronicWords w;
    w.digits = digitWords();
    w.at = "at";
    w.dot = "Punkt";
    w.colon = "Doppelpunkt";
    w.slash = "Slash";
    w.dash = "Bindestrich";
    w.underscore = "Unterstrich";
    w.tilde = "Tilde";
    w.question = "Fragezeichen";
    w.equals = "Gleichheitszeichen";
    return w;
  }();
  return words;
}

// "Drittel", "Viertel", "Zwanzigstel": the ordinal with its final e made a
// noun ending.
std::string denominatorWord(std::uint64_t d) {
  std::string word = d == 100 ? "hundertste" : ordinalWord(d);
  word.pop_back();
  word += "el";
  word[0] = static_cast<char>(word[0] - 'a' + 'A');
  return word;
}

Fst fraction() {
  StringPairs numerators;
  StringPairs denominators;
  for (std::uint64_t n = 1; n <= 99; ++n) numerators.emplace_back(std::to_string(n), n == 1 ? "ein" : spokenValue(germanNumbers(), n));
  for (std::uint64_t d = 3; d <= 100; ++d) denominators.emplace_back(std::to_string(d), denominatorWord(d));
  Fst thirdsAndSmaller = sequence({field("numerator", table(numerators)), erase("/"), field("denominator", table(denominators))});
  Fst whole = sequence({field("integer_part", number()), someSpaces()});
  // A half is one word with its whole: "einhalb", "eineinhalb", "zweieinhalb".
  StringPairs halves{{"1/2", "einhalb"}};
  for (std::uint64_t n = 1; n <= 99; ++n) {
    halves.emplace_back(std::to_string(n) + " 1/2", (n == 1 ? "ein" : spokenValue(germanNumbers(), n)) + "einhalb");
  }
  return unite({classToken("fraction", {thirdsAndSmaller}), classToken("fraction", {whole, thirdsAndSmaller, preserveOrder()}),
                classToken("fraction", {field("numerator", table(halves))})});
}

Fst measure() {
  static const StringPairs kUnits{
      {"km", "Kilometer"},  {"m", "Meter"},          {"cm", "Zentimeter"},   {"mm", "Millimeter"},
      {"kg", "Kilogramm"},  {"g", "Gramm"},          {"mg", "Milligramm"},   {"t", "Tonnen"},
      {"l", "Liter"},       {"ml", "Milliliter"},    {"h", "Stunden"},       {"min", "Minuten"},
      {"s", "Sekunden"},    {"Hz", "Hertz"},         {"V", "Volt"},          {"W", "Watt"},
      {"kWh", "Kilowattstunden"}, {"km/h", "Kilometer pro Stunde"}, {"m/s", "Meter pro Sekunde"},
      {"m²", "Quadratmeter"}, {"km²", "Quadratkilometer"}, {"m³", "Kubikmeter"}, {"%", "Prozent"},
      {"°", "Grad"}, {"°C", "Grad Celsius"}, {"°F", "Grad Fahrenheit"}};
  Fst units = field("units", table(kUnits));
  Fst integer = sequence({field("integer", count()), spaceOrNone(), units});
  Fst decimal = sequence({field("integer_part", number()), erase(","), field("fractional_part", fractionDigits()),
                          spaceOrNone(), units, preserveOrder()});
  return classToken("measure", {optional(negative()), unite({integer, decimal})});
}

// "€5,50": the currency the classifier wrote first is spoken after the
// amount.
Fst leadingCurrency() {
  std::vector<Fst> forms;
  for (const Currency& currency : kCurrencies) {
    const std::string major(currency.major);
    Fst sign = en::readField("currency_maj", erase(major));
    Fst amount = spokenField({"integer_part", "", " " + major}, Spacing::Spaced);
    Fst cents = optional(spokenField({"fractional_part", "", ""}, Spacing::Spaced));
    forms.push_back(en::readClassToken("money", sequence({sign, amount, cents, optional(en::readPreserveOrder())})));
    // "€5 Millionen": the currency after the scale word.
    forms.push_back(en::readClassToken(
        "money", sequence({sign, spokenField({"integer_part", "", ""}, Spacing::Spaced),
                           optional(spokenField({"fractional_part", "", ""}, Spacing::Spaced)),
                           spokenField({"quantity", "", major}, Spacing::Spaced), en::readPreserveOrder()})));
  }
  return unite(std::move(forms));
}

}  // namespace

Fst classifier() {
  // A bare number of four digits is a year before it is a cardinal.
  return grammars::classifier({weighted(cardinal(), 0.1F), decimal(), money(), date(), time(), fraction(),
                               measure(), telephoneClass(telephoneWords()), electronicClass(electronicWords()),
                               section(), numberList(number())},
                              Spacing::Spaced, {},
                              {ordinal()}, {}, {rangeFrom()});
}

Fst verbalizer() {
  return grammars::verbalizer(
      {
          {"cardinal", {{"negative", "", ""}, {"integer", "", ""}}},
          {"ordinal", {{"integer", "", ""}}},
          {"decimal", {{"negative", "", ""}, {"integer_part", "", ""}, {"fractional_part", "Komma", ""}}},
          {"money", {{"integer_part", "", ""}, {"currency_maj", "", ""}, {"fractional_part", "", ""}, {"currency_min", "", ""}}},
          {"money", {{"fractional_part", "", ""}, {"currency_min", "", ""}}},
          {"money", {{"integer_part", "", ""}, {"fractional_part", "", ""}, {"quantity", "", ""}, {"currency_maj", "", ""}}},
          {"date", {{"day", "", ""}, {"month", "", ""}, {"year", "", ""}}},
          {"time", {{"hours", "", "Uhr"}, {"minutes", "", ""}}},
          {"fraction", {{"integer_part", "", ""}, {"numerator", "", ""}, {"denominator", "", ""}}},
          {"measure", {{"negative", "", ""}, {"integer", "", ""}, {"integer_part", "", ""},
                       {"fractional_part", "Komma", ""}, {"units", "", ""}}},
      },
      Spacing::Spaced, {leadingCurrency(), telephoneReading(telephoneWords()), electronicReading(electronicWords())});
}

}  // namespace textnorm::grammars::de
