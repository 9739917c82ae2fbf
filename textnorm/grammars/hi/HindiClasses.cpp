// The Hindi classes: each reads one written expression and writes one
// tagged token whose values are already Hindi words in Devanagari.

#include "textnorm/grammars/common/DigitForms.h"
#include "textnorm/grammars/common/ElectronicGrammar.h"
#include "textnorm/grammars/common/NumericDate.h"
#include "textnorm/grammars/common/RangeGrammar.h"
#include "textnorm/grammars/common/TelephoneGrammar.h"
#include "textnorm/grammars/common/TokenFrame.h"
#include "textnorm/grammars/en/TaggedText.h"
#include "textnorm/grammars/hi/HindiGrammars.h"
#include "textnorm/grammars/hi/HindiNumbers.h"

#include <array>
#include <string>

namespace textnorm::grammars::hi {

namespace {

using en::classToken;
using en::field;
using en::preserveOrder;

std::string twoDigits(std::uint64_t n) { return std::string{static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)}; }

// Whole numbers below a hundred arab, plain or grouped the Indian way
// (1,00,000).
const Fst& number() {
  static const Fst words = numberWords(hindiNumbers(), {","}, 5, "शून्य");
  return words;
}

// A count grouped in thousands where the Indian way would group otherwise
// (1,000,000): read only as a count of its own, so that the other classes
// need not carry a second reading of every number.
Fst thousands() {
  const Fst digit = byteRange('0', '9');
  const Fst group = sequence({erase(","), digit, digit, digit});
  const Fst written = sequence({byteRange('1', '9'), optional(digit), optional(digit), group, plus(group)});
  return optimize(compose(optimize(written), numberWords(hindiNumbers(), {}, 5, "शून्य")));
}

// The cost by which a reading with a meaning of its own (a clock time, a
// date) wins over the plain one of the same digits (a ratio, a version).
constexpr float kPlainerReading = 0.5F;

// A count below ten thousand from a table: the parts of a ratio or a
// version, far cheaper to match at every digit than the whole number
// grammar.
const Fst& smallCount() {
  static const Fst words = [] {
    StringPairs pairs{{"0", "शून्य"}};
    for (std::uint64_t n = 1; n <= 9999; ++n) pairs.emplace_back(std::to_string(n), spokenValue(hindiNumbers(), n));
    return optimize(table(pairs));
  }();
  return words;
}

// Counts around colons that no clock reads ("2:1", "16:9"): a score or a
// ratio, said with "बटा" between them.
Fst score() {
  Fst next = sequence({cross(":", " बटा "), smallCount()});
  return weighted(classToken("score", {field("ratio", sequence({smallCount(), plus(next)}))}), kPlainerReading);
}

// Counts between two or more points ("1.2.3"): a version, each part a
// count, "दशमलव" between them; never one number of all the digits.
Fst version() {
  Fst next = sequence({cross(".", " दशमलव "), smallCount()});
  return weighted(classToken("version", {field("integer", sequence({smallCount(), next, plus(next)}))}),
                  kPlainerReading);
}

Fst negative() { return field("negative", cross("-", "ऋण")); }

Fst spaceOrNone() { return optional(someSpaces()); }

Fst cardinal() {
  return classToken("cardinal", {optional(negative()), field("integer", unite({number(), thousands()}))});
}

// "5वां" to "पाँचवां"; the first four and the sixth have words of their own.
Fst ordinal() {
  StringPairs pairs;
  for (std::uint64_t n = 5; n <= 999; ++n) {
    if (n == 6) continue;
    const std::string words = spokenValue(hindiNumbers(), n);
    for (std::string_view suffix : {"वां", "वीं", "वें"}) pairs.emplace_back(std::to_string(n) + std::string(suffix), words + std::string(suffix));
    pairs.emplace_back(std::to_string(n) + "वाँ", words + "वां");
  }
  for (auto [written, spoken] : {std::pair{"1ला", "पहला"}, std::pair{"1ली", "पहली"}, std::pair{"2रा", "दूसरा"},
                                 std::pair{"2री", "दूसरी"}, std::pair{"3रा", "तीसरा"}, std::pair{"3री", "तीसरी"},
                                 std::pair{"4था", "चौथा"}, std::pair{"4थी", "चौथी"}, std::pair{"6ठा", "छठा"},
                                 std::pair{"6ठी", "छठी"}}) {
    pairs.emplace_back(written, spoken);
  }
  return classToken("ordinal", {field("integer", table(pairs))});
}

Fst decimal() {
  return classToken("decimal", {optional(negative()), field("integer_part", number()), erase("."),
                                field("fractional_part", digitByDigit(digitWords(), " ")), preserveOrder()});
}

struct Currency {
  std::string_view sign, major, minor;
};

constexpr std::array<Currency, 4> kCurrencies{{{"₹", "रुपये", "पैसे"}, {"$", "डॉलर", "सेंट"}, {"€", "यूरो", "सेंट"},
                                               {"£", "पाउंड", "पेंस"}}};

// The amount is read once; a leading sign writes the currency first (and
// its minor unit when cents follow), and the verbalizer speaks them in place.
Fst money() {
  StringPairs centPairs;
  for (std::uint64_t c = 1; c <= 99; ++c) centPairs.emplace_back(twoDigits(c), wordBelowHundred(c));
  const Fst cents = table(centPairs);
  std::vector<Fst> leading;
  std::vector<Fst> leadingWithMinor;
  std::vector<Fst> trailing;
  std::vector<Fst> centsAlone;
  for (const Currency& currency : kCurrencies) {
    const std::string sign(currency.sign);
    Fst major = field("currency_maj", insert(std::string(currency.major)));
    Fst minor = field("currency_min", insert(std::string(currency.minor)));
    std::vector<Fst> signs{erase(sign)};
    if (sign == "₹") {
      for (std::string_view other : {"Rs.", "Rs", "रु."}) signs.push_back(erase(other));
    }
    Fst signRead = sequence({unite(std::move(signs)), spaceOrNone()});
    leading.push_back(sequence({signRead, major}));
    leadingWithMinor.push_back(sequence({signRead, major, minor}));
    trailing.push_back(sequence({someSpaces(), erase(std::string(currency.major)), major}));
    centsAlone.push_back(sequence({erase(sign), spaceOrNone(), erase("0."), field("fractional_part", cents), minor}));
  }
  Fst amount = field("integer_part", unite({number(), thousands()}));
  Fst centsPart = sequence({erase("."), field("fractional_part", cents)});
  return unite({classToken("money", {unite(std::move(leading)), amount, optional(erase(".00"))}),
                classToken("money", {unite(std::move(leadingWithMinor)), amount, centsPart, preserveOrder()}),
                classToken("money", {amount, unite(std::move(trailing))}),
                classToken("money", {unite(std::move(centsAlone))})});
}

// Years of the last millennium are said in hundreds ("उन्नीस सौ निन्यानवे").
std::string yearWords(std::uint64_t y) {
  if (y < 1100 || y >= 2000) return spokenValue(hindiNumbers(), y);
  return wordBelowHundred(y / 100) + " सौ" + (y % 100 ? " " + wordBelowHundred(y % 100) : std::string());
}

// "1869-1948", "3-4": the first end of a range, a year of the last
// millennium said as the date reads it.
Fst rangeFrom() {
  StringPairs years;
  for (std::uint64_t y = 1100; y <= 1999; ++y) years.emplace_back(std::to_string(y), yearWords(y));
  Fst decimal = sequence({number(), cross(".", " दशमलव "), digitByDigit(digitWords(), " ")});
  return rangeStart(unite({table(years), weighted(number(), 0.1F), decimal}), "ऋण", "से");
}

Fst date() {
  static const std::vector<std::string> kMonths{"जनवरी", "फ़रवरी", "मार्च",   "अप्रैल",  "मई",    "जून",
                                                "जुलाई", "अगस्त",  "सितंबर", "अक्टूबर", "नवंबर", "दिसंबर"};
  StringPairs months;
  for (const std::string& name : kMonths) months.emplace_back(name, name);
  StringPairs days;
  for (std::uint64_t d = 1; d <= 31; ++d) {
    days.emplace_back(std::to_string(d), wordBelowHundred(d));
    if (d < 10) days.emplace_back(twoDigits(d), wordBelowHundred(d));
  }
  StringPairs years;
  for (std::uint64_t y = 1000; y <= 2199; ++y) years.emplace_back(std::to_string(y), yearWords(y));
  Fst dayMonth = sequence({field("day", table(days)), someSpaces(), field("month", table(months))});
  StringPairs lastMillennium;
  for (const auto& [written, spoken] : years) {
    if (written >= "1100" && written < "2000") lastMillennium.emplace_back(written, spoken);
  }
  // "25/12/2024", "25-12-2024": said as "25 दिसंबर 2024".
  Fst numeric = numericDate(table(days), monthByNumber(kMonths), table(years), {"/", "-"});
  return unite({classToken("date", {dayMonth}), classToken("date", {field("year", table(lastMillennium))}),
                classToken("date", {numeric}),
                classToken("date", {dayMonth, optional(erase(",")), someSpaces(), field("year", table(years)), preserveOrder()})});
}

Fst time() {
  StringPairs hours;
  StringPairs minutes;
  StringPairs whole;
  // The hour before minutes is said with "बजकर", a whole hour with "बजे".
  for (std::uint64_t h = 0; h <= 24; ++h) {
    for (const std::string& written : {std::to_string(h), twoDigits(h)}) {
      hours.emplace_back(written + ":", wordBelowHundred(h) + " बजकर");
      whole.emplace_back(written + ":00", wordBelowHundred(h) + " बजे");
      if (h >= 10) break;
    }
  }
  for (std::uint64_t m = 1; m <= 59; ++m) minutes.emplace_back(twoDigits(m), wordBelowHundred(m) + " मिनट");
  // A written clock word after the time is part of what is said.
  Fst clockWord = optional(sequence({someSpaces(), erase("बजे")}));
  return unite({classToken("time", {field("hours", table(hours)), field("minutes", table(minutes)), clockWord}),
                classToken("time", {field("hours", table(whole)), clockWord})});
}

Fst fraction() {
  const Fst small = numberWords(hindiNumbers(), {}, 2);
  // A numerator may have decimals: a rating "8.5/10" is "आठ दशमलव पाँच बटा दस".
  Fst numerator = field("numerator", sequence({small, optional(sequence({cross(".", " दशमलव "),
                                                                          digitByDigit(digitWords(), " ")}))}));
  Fst denominator = field("denominator", small);
  Fst simple = sequence({numerator, erase("/"), denominator});
  Fst whole = sequence({field("integer_part", number()), someSpaces()});
  return unite({classToken("fraction", {simple}), classToken("fraction", {whole, simple, preserveOrder()})});
}

Fst measure() {
  static const StringPairs kUnits{
      {"km", "किलोमीटर"}, {"m", "मीटर"},       {"cm", "सेंटीमीटर"}, {"mm", "मिलीमीटर"}, {"kg", "किलोग्राम"},
      {"g", "ग्राम"},      {"mg", "मिलिग्राम"}, {"l", "लीटर"},        {"ml", "मिलीलीटर"}, {"km/h", "किलोमीटर प्रति घंटा"},
      {"%", "प्रतिशत"},  {"°", "डिग्री"}, {"°C", "डिग्री सेल्सियस"}, {"°F", "डिग्री फ़ारेनहाइट"}, {"KB", "किलोबाइट"},
      {"MB", "मेगाबाइट"}, {"GB", "गीगाबाइट"}, {"TB", "टेराबाइट"}, {"Hz", "हर्ट्ज़"}};
  return unite({classToken("measure", {optional(negative()), field("integer", number()), spaceOrNone(),
                                       field("units", table(kUnits))}),
                classToken("measure", {optional(negative()), field("integer_part", number()), erase("."),
                                       field("fractional_part", digitByDigit(digitWords(), " ")), spaceOrNone(),
                                       field("units", table(kUnits)), preserveOrder()})});
}

const TelephoneWords& telephoneWords() {
  static const TelephoneWords words = [] {
    TelephoneWords w;
    w.digits = digitWords();
    w.plus = "प्लस";
    w.extension = "एक्सटेंशन";
    w.extensionNumber = number();
    w.trunkPrefix = true;
    w.mobilePairs = true;
    return w;
  }();
  return words;
}

const ElectronicWords& electronicWords() {
  static const ElectronicWords words = [] {
    ElectronicWords w;
    w.digits = digitWords();
    w.at = "एट";
    w.dot = "डॉट";
    w.colon = "कोलन";
    w.slash = "स्लैश";
    w.dash = "डैश";
    w.underscore = "अंडरस्कोर";
    w.tilde = "टिल्ड";
    w.pathField = true;
    return w;
  }();
  return words;
}

}  // namespace

Fst classifier() {
  // A bare number of four digits from 1100 to 1999 is a year before it is
  // a cardinal. Devanagari digits read as ASCII ones, in numbers and
  // telephone numbers; addresses are written in ASCII.
  // Decimals, scores and versions begin alike: one part reads them all, so
  // that their common start is read once.
  std::vector<Fst> classes = readingForms({weighted(cardinal(), 0.1F), ordinal(), unite({decimal(), score(), version()}),
                                           money(), date(), time(), fraction(), measure(), telephoneClass(telephoneWords()),
                                           numberList(number())},
                                          devanagariDigits());
  classes.push_back(electronicClass(electronicWords()));
  return grammars::classifier(std::move(classes), Spacing::Spaced, {"।", "॥"}, {}, {},
                              readingForms({rangeFrom()}, devanagariDigits()));
}

Fst verbalizer() {
  // "₹5", "₹12.50": the currency the classifier wrote first (with its minor
  // unit when cents follow) is spoken after the amount and the cents.
  std::vector<Fst> leading{telephoneReading(telephoneWords()), electronicReading(electronicWords())};
  for (const Currency& currency : kCurrencies) {
    const std::string major(currency.major);
    const std::string minor(currency.minor);
    Fst majorRead = en::readField("currency_maj", erase(major));
    leading.push_back(en::readClassToken(
        "money", sequence({majorRead, spokenField({"integer_part", "", major}, Spacing::Spaced)})));
    leading.push_back(en::readClassToken(
        "money", sequence({majorRead, en::readField("currency_min", erase(minor)),
                           spokenField({"integer_part", "", major}, Spacing::Spaced),
                           spokenField({"fractional_part", "", minor}, Spacing::Spaced), en::readPreserveOrder()})));
  }
  return grammars::verbalizer(
      {
          {"cardinal", {{"negative", "", ""}, {"integer", "", ""}}},
          {"ordinal", {{"integer", "", ""}}},
          {"decimal", {{"negative", "", ""}, {"integer_part", "", ""}, {"fractional_part", "दशमलव", ""}}},
          {"money", {{"integer_part", "", ""}, {"currency_maj", "", ""}, {"fractional_part", "", ""}, {"currency_min", "", ""}}},
          {"date", {{"day", "", ""}, {"month", "", ""}, {"year", "", ""}}},
          {"time", {{"hours", "", ""}, {"minutes", "", ""}}},
          {"score", {{"ratio", "", ""}}},
          {"version", {{"integer", "", ""}}},
          {"fraction", {{"integer_part", "", "पूर्णांक"}, {"numerator", "", "बटा"}, {"denominator", "", ""}}},
          {"measure", {{"negative", "", ""}, {"integer", "", ""}, {"integer_part", "", ""},
                       {"fractional_part", "दशमलव", ""}, {"units", "", ""}}},
      },
      Spacing::Spaced, std::move(leading));
}

}  // namespace textnorm::grammars::hi
