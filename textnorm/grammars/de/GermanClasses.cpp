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
#include "textnorm/src/tn/de/SentenceWords.h"

#include <fst/difference.h>

#include <array>
#include <string>

namespace textnorm::grammars::de {

namespace {

using en::classToken;
using en::field;
using en::preserveOrder;

std::string twoDigits(std::uint64_t n) { return std::string{static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)}; }

// Whole numbers below a trillion: plain runs or grouped by full stops or
// (no-break) spaces, each group after the first of three digits ("1.234",
// "12 500").
const Fst& number() {
  static const Fst words = numberWords(germanNumbers(), {".", " ", "\u00A0", "\u202F"}, 4, "null");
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

Fst digit() { return byteRange('0', '9'); }

// 0 to 999 written without leading zero, as numbers.
Fst smallNumbers() {
  StringPairs pairs;
  for (std::uint64_t n = 0; n <= 999; ++n) pairs.emplace_back(std::to_string(n), n == 0 ? "null" : spokenValue(germanNumbers(), n));
  return table(pairs);
}

// One byte of a word: a letter, or any byte of a character past ASCII.
Fst letterByte() { return unite({byteRange('a', 'z'), byteRange('A', 'Z'), byteRange(0x80, 0xFF)}); }

// A word that begins in small letters ("und", "über").
Fst lowerWord() {
  return sequence({unite({byteRange('a', 'z'), accept("ä"), accept("ö"), accept("ü"), accept("ß")}), star(letterByte())});
}

// A word of the lists in small letters as a sentence begins it; each begins
// with an ASCII letter.
std::string capitalised(std::string_view word) {
  std::string text(word);
  text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text;
}

// A capitalised word that does not begin a sentence: a noun after an
// ordinal ("Platz", "Mal").
Fst nounAfterOrdinal() {
  Fst capital = optimize(sequence({unite({byteRange('A', 'Z'), accept("Ä"), accept("Ö"), accept("Ü")}), star(letterByte())}));
  std::vector<Fst> starts;
  for (std::string_view word : tn::de::kSentenceStarts) starts.push_back(accept(capitalised(word)));
  Fst nouns;
  ::fst::Difference(capital, optimize(unite(std::move(starts))), &nouns);
  return optimize(nouns);
}

// A word before an ordinal, in small letters or at the start of a sentence.
Fst wordBeforeOrdinal() {
  std::vector<Fst> words;
  for (std::string_view word : tn::de::kBeforeOrdinal) {
    words.push_back(accept(word));
    words.push_back(accept(capitalised(word)));
  }
  return unite(std::move(words));
}

// What two words read as names cost the classifier (TokenFrame).
constexpr float kWordsAroundCost = 3.0F;

// "N." is an ordinal only where the sentence goes on: before a word in
// small letters ("der 3. und 4."), before a comma ("der 3., 4. und 5."), or
// between a word that stands before ordinals and a noun ("der 3. Platz",
// "zum 2. Mal", "der 3., 4. und 5. Platz"). Elsewhere its point may close
// the sentence ("Ich bin 30.", "Ich bin 30. Morgen ..."), so the number
// stays a count and the point a mark.
Fst ordinal() {
  StringPairs pairs;
  for (std::uint64_t n = 1; n <= 9999; ++n) pairs.emplace_back(std::to_string(n) + ".", ordinalWord(n));
  Fst number = classToken("ordinal", {field("integer", table(pairs))});
  Fst joiner = unite({en::nameToken(accept(",")),
                      sequence({someSpaces(), en::nameToken(unite({accept("und"), accept("oder"), accept("bis")}))})});
  Fst ordinals = sequence({number, star(sequence({joiner, someSpaces(), number}))});
  // The words around the number cost what they would as names of their
  // own, so that a date takes them first ("am 3. Mai").
  return unite({sequence({number, someSpaces(), en::nameToken(lowerWord())}), sequence({number, en::nameToken(accept(","))}),
                weighted(sequence({en::nameToken(wordBeforeOrdinal()), someSpaces(), ordinals, someSpaces(),
                                   en::nameToken(nounAfterOrdinal())}),
                         kWordsAroundCost),
                // After an opening bracket no sentence ends at once ("(5. Platz)").
                weighted(sequence({en::nameToken(accept("(")), ordinals, someSpaces(), en::nameToken(nounAfterOrdinal())}),
                         kWordsAroundCost)});
}

// One part of a number written with points: up to three digits without a
// leading zero as a number ("19" neunzehn), any other run digit by digit
// ("05" null fünf), so that every digit is said.
Fst pointPart() {
  Fst spelled = compose(optimize(unite({sequence({accept("0"), plus(digit())}),
                                        sequence({digit(), digit(), digit(), plus(digit())})})),
                        fractionDigits());
  return optimize(unite({smallNumbers(), std::move(spelled)}));
}

// Numbers joined by points that group no thousands ("1.500" does), said as
// written with "Punkt" between them: a decimal written with a point ("1.5"
// eins Punkt fünf) and a version ("3.2.1", "2.19" zwei Punkt neunzehn).
Fst pointNumbers() {
  const Fst three = sequence({digit(), digit(), digit()});
  const Fst notThree = unite({digit(), sequence({digit(), digit()}), sequence({three, plus(digit())})});
  const Fst head = unite({digit(), sequence({digit(), digit()}), three});
  const Fst point = accept(".");
  Fst shape = unite({sequence({head, star(sequence({point, three})), point, notThree, star(sequence({point, plus(digit())}))}),
                     sequence({three, plus(digit()), plus(sequence({point, plus(digit())}))})});
  Fst reading = sequence({pointPart(), plus(sequence({cross(".", " Punkt "), pointPart()}))});
  return optimize(compose(optimize(shape), reading));
}

// Versions and decimals with a point are read as numbers: their words are
// those of the numbers between the points.
Fst pointed() { return classToken("cardinal", {optional(negative()), field("integer", pointNumbers())}); }

// "Version 3.2.": the point after a version is the sentence's, not a date's.
Fst version() {
  Fst word = unite({accept("Version"), accept("version"), accept("Release"), accept("Update")});
  return sequence({en::nameToken(word), someSpaces(), pointed()});
}

// Two numbers joined by a colon that makes no clock time: a score or a
// ratio said with "zu" ("3:2" drei zu zwei, "16:9" sechzehn zu neun).
Fst score() {
  const Fst side = smallNumbers();
  return classToken("cardinal", {field("integer", sequence({side, cross(":", " zu "), side}))});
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
    centsEndings.push_back(sequence({major, field("fractional_part", cents()), someSpaces(), erase(std::string(currency.major))}));
    scaledEndings.push_back(sequence({major, signAfter}));
    leadingSigns.push_back(sequence({erase(sign), spaceOrNone(), major}));
    Fst centsField = sequence({erase("0,"), field("fractional_part", cents())});
    onlyCents.push_back(sequence({centsField, minor, signAfter}));
    onlyCents.push_back(sequence({centsField, minor, someSpaces(), erase(std::string(currency.major))}));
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
  // Cents after a comma, or after a point that groups no thousands ("5.99 €").
  Fst centsMark = unite({erase(","), erase(".")});
  // No euros before cents are said as cents alone ("0,85 €").
  Fst someEuros = field("integer_part", compose(unite({oneOf("123456789"), sequence({digit(), plus(byteRange(1, 255))})}), count()));
  Fst after = unite({sequence({amount, unite(std::move(wholeEndings))}),
                     sequence({someEuros, centsMark, unite(std::move(centsEndings)), preserveOrder()})});
  Fst before = sequence({unite(leadingSigns), unite({sequence({amount, optional(unite({erase(",00"), erase(",-")}))}),
                                                     sequence({someEuros, centsMark, field("fractional_part", cents()), preserveOrder()})})});
  // An amount whose digits after the mark are no cents ("5,5 €", "12,999 €",
  // "1.5 €"; three after a point group thousands) is said as a decimal before
  // its currency.
  Fst notCents = unite({sequence({erase(","), unite({digit(), sequence({digit(), digit(), plus(digit())})})}),
                        sequence({erase("."), unite({digit(), sequence({digit(), digit(), digit(), plus(digit())})})})});
  Fst decimalAmount = sequence({field("integer_part", number()),
                                field("fractional_part", sequence({insert("Komma "), compose(notCents, fractionDigits())}))});
  Fst signAfterAmount = unite(std::move(scaledEndings));
  return unite({classToken("money", {optional(negative()), after}), classToken("money", {before}),
                classToken("money", {scaled, signAfterAmount, preserveOrder()}),
                classToken("money", {optional(negative()), decimalAmount, signAfterAmount, preserveOrder()}),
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
  // "24.12.": its last point is the date's before a word in small letters
  // ("Am 24.12. ist Heiligabend"); elsewhere it may close the sentence too,
  // so it stays as a mark.
  Fst dayMonth = classToken("date", {field("day", table(numericDays)), erase("."), field("month", monthByNumber(kMonths)),
                                     erase(".")});
  Fst dayMonthInSentence = unite({sequence({dayMonth, someSpaces(), en::nameToken(lowerWord())}),
                                  sequence({dayMonth, en::nameToken(insert("."))})});
  return unite({classToken("date", {withYear}), classToken("date", {withoutYear}), classToken("date", {monthYear}),
                classToken("date", {field("year", table(years))}), classToken("date", {numeric}), dayMonthInSentence});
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
  StringPairs shortMinutes;
  for (std::uint64_t m = 1; m <= 9; ++m) shortMinutes.emplace_back(std::to_string(m), spokenValue(germanNumbers(), m));
  Fst uhr = sequence({someSpaces(), erase("Uhr")});
  Fst full = sequence({field("hours", table(hours)), erase(":"), field("minutes", table(minutes)), optional(uhr)});
  Fst whole = sequence({field("hours", table(hours)), erase(":00"), optional(uhr)});
  // With "Uhr" a point joins the hour and minutes too ("8.30 Uhr"), and one
  // digit of minutes is a time ("8:5 Uhr").
  Fst dotted = sequence({field("hours", table(hours)), erase("."), field("minutes", table(minutes))});
  Fst dottedWhole = sequence({field("hours", table(hours)), erase(".00")});
  Fst loose = sequence({field("hours", table(hours)), erase(":"), field("minutes", table(shortMinutes)), uhr});
  // "um 8.30": the word before it makes an hour and minutes a time where a
  // word in small letters or a mark follows, not a noun the number counts
  // ("um 1.20 Meter").
  Fst clockWord = en::nameToken(unite({accept("um"), accept("Um"), accept("gegen"), accept("Gegen")}));
  Fst clockEnd = unite({sequence({someSpaces(), en::nameToken(lowerWord())}), en::nameToken(oneOf(".,;!?"))});
  return unite({classToken("time", {full}), classToken("time", {whole}), classToken("time", {dotted, uhr}),
                classToken("time", {dottedWhole, uhr}), classToken("time", {loose}),
                sequence({clockWord, someSpaces(), classToken("time", {unite({dotted, dottedWhole})}), clockEnd})});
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
      {"°C", "Grad Celsius"}, {"°F", "Grad Fahrenheit"}, {"°", "Grad"},
      // "100%ige Sicherheit": the sign in an adjective.
      {"%ig", "prozentig"}, {"%ige", "prozentige"}, {"%igen", "prozentigen"}, {"%iger", "prozentiger"},
      {"%iges", "prozentiges"}, {"%igem", "prozentigem"}};
  Fst units = field("units", table(kUnits));
  Fst integer = sequence({field("integer", count()), spaceOrNone(), units});
  // A point before the fraction only where it groups no thousands ("1.5 km",
  // not "1.500 km").
  Fst pointFraction = compose(unite({digit(), sequence({digit(), digit()}), sequence({digit(), digit(), digit(), plus(digit())})}),
                              fractionDigits());
  Fst fraction = unite({sequence({erase(","), field("fractional_part", fractionDigits())}),
                        sequence({erase("."), field("fractional_part", pointFraction)})});
  Fst decimal = sequence({field("integer_part", number()), fraction, spaceOrNone(), units, preserveOrder()});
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
  // A point, a colon or a slash joins what stands on both sides of it: a
  // token no class reads whole stays as written, so no mark is left between
  // number words. A date, a time, a grouped number or an amount is read
  // before the same digits with points or a colon as they stand.
  return grammars::classifier({weighted(cardinal(), 0.1F), decimal(), money(), date(), time(), fraction(),
                               measure(), telephoneClass(telephoneWords()), electronicClass(electronicWords()),
                               ordinal(), weighted(pointed(), 0.2F), version(), weighted(score(), 0.3F), section(),
                               numberList(number())},
                              Spacing::Spaced, {}, {}, "./:", {rangeFrom()});
}

Fst verbalizer() {
  return grammars::verbalizer(
      {
          {"cardinal", {{"negative", "", ""}, {"integer", "", ""}}},
          {"ordinal", {{"integer", "", ""}}},
          {"decimal", {{"negative", "", ""}, {"integer_part", "", ""}, {"fractional_part", "Komma", ""}}},
          {"money", {{"negative", "", ""}, {"integer_part", "", ""}, {"currency_maj", "", ""}, {"fractional_part", "", ""}, {"currency_min", "", ""}}},
          {"money", {{"fractional_part", "", ""}, {"currency_min", "", ""}}},
          {"money", {{"negative", "", ""}, {"integer_part", "", ""}, {"fractional_part", "", ""}, {"quantity", "", ""}, {"currency_maj", "", ""}}},
          {"date", {{"day", "", ""}, {"month", "", ""}, {"year", "", ""}}},
          {"time", {{"hours", "", "Uhr"}, {"minutes", "", ""}}},
          {"fraction", {{"integer_part", "", ""}, {"numerator", "", ""}, {"denominator", "", ""}}},
          {"measure", {{"negative", "", ""}, {"integer", "", ""}, {"integer_part", "", ""},
                       {"fractional_part", "Komma", ""}, {"units", "", ""}}},
      },
      Spacing::Spaced, {leadingCurrency(), telephoneReading(telephoneWords()), electronicReading(electronicWords())});
}

}  // namespace textnorm::grammars::de
