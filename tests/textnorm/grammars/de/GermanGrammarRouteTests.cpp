// The German grammars through the grammar route: the example, texts with
// nothing to speak, and the round trip of generated expressions through the
// German inverse normalizer, which must give back the written digits.

#include "tests/textnorm/grammars/GrammarRouteChecks.h"
#include "textnorm/src/fst/LanguageGrammars.h"
#include "textnorm/src/lib/LanguageItn.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace textnorm::fst {
namespace {

// The class and field names a German token may carry, checked by checks::expectWellFormed. The
// first list holds the ten class names and the second the field names.
const checks::Vocabulary kGerman{
    {"cardinal", "date", "decimal", "electronic", "fraction", "measure", "money", "ordinal", "telephone", "time"},
    {"country_code", "currency_maj", "currency_min", "day", "denominator", "domain", "fractional_part", "hours",
     "integer", "integer_part", "minutes", "month", "name", "negative", "number_part", "numerator", "protocol",
     "quantity", "seconds", "units", "username", "year", "zone"},
    true};

// Each written text goes through de::normalize alone, without the well-formedness check that
// expectSpoken adds.
TEST(GermanGrammarRoute, SpeaksTheExamplesInGerman) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"Ich habe 5 Euro.", "Ich habe fünf Euro."},
      {"Es kostet 12,99 €.", "Es kostet zwölf Euro neunundneunzig."},
      {"Es kostet €1,05.", "Es kostet ein Euro fünf."},
      {"Am 3. März 2024 um 14:30 Uhr.", "Am dritter März zweitausendvierundzwanzig um vierzehn Uhr dreißig."},
      {"Der 21. Platz", "Der einundzwanzigste Platz"},
      {"Es sind 2.300.000 Menschen", "Es sind zwei Millionen dreihunderttausend Menschen"},
      {"Es sind -12 Grad", "Es sind minus zwölf Grad"},
      {"Pi ist 3,14", "Pi ist drei Komma eins vier"},
      {"Nimm 3/4 und 2 1/2", "Nimm drei Viertel und zweieinhalb"},
      {"Er lief 12,5 km in 50 min.", "Er lief zwölf Komma fünf Kilometer in fünfzig Minuten."},
      {"Ich bin 1999 geboren, sie 2001.", "Ich bin neunzehnhundertneunundneunzig geboren, sie zweitausendeins."},
      {"Er ist 5.", "Er ist fünf."},
  };
  for (const auto& [written, spoken] : cases) EXPECT_EQ(de::normalize(written), spoken) << written;
}

using Cases = std::vector<std::pair<std::string, std::string>>;

// Each case is checked twice: the spoken text must match exactly, and the tokens that de::CLASSIFY
// and de::VERBALIZE make of the same text must use only kGerman's classes and fields.
void expectSpoken(const Cases& cases) {
  for (const auto& [written, spoken] : cases) {
    EXPECT_EQ(de::normalize(written), spoken) << written;
    checks::expectWellFormed(de::CLASSIFY, de::VERBALIZE, written, kGerman);
  }
}

// Points, slashes and dashes all give the day as an ordinal, the month by its name and the year as
// a number. A two-digit year is spoken as a plain number: "20" gives "zwanzig" and "00" gives
// "null".
TEST(GermanGrammarRoute, SpeaksNumericDatesWithTheMonthsName) {
  expectSpoken({
      {"Am 13.12.2026.", "Am dreizehnter Dezember zweitausendsechsundzwanzig."},
      {"1.2.2020", "erster Februar zweitausendzwanzig"},
      {"1/2/2020", "erster Februar zweitausendzwanzig"},
      {"1-2-2020", "erster Februar zweitausendzwanzig"},
      {"05.03.1999", "fünfter März neunzehnhundertneunundneunzig"},
      {"1/2/20", "erster Februar zwanzig"},
      {"31.1.00", "einunddreißigster Januar null"},
      // Not dates: no such month or day, or a separator changing inside.
      // The numbers between the points are said with "Punkt", a part of
      // four digits digit by digit.
      {"12.13.2020", "zwölf Punkt dreizehn Punkt zwei null zwei null"},
      {"32.1.2020", "zweiunddreißig Punkt eins Punkt zwei null zwei null"},
      {"1.2-2020", "eins Punkt zwei-zweitausendzwanzig"},
  });
}

// Seven or more digits in area-code and subscriber groups are read digit by digit, whatever joins
// the groups. "030 123" has only five digits and comes back as written, while dashed years and
// dates keep their own readings.
TEST(GermanGrammarRoute, SpeaksTelephoneNumbersDigitByDigit) {
  expectSpoken({
      {"Ruf 030 1234567 an.", "Ruf null drei null eins zwei drei vier fünf sechs sieben an."},
      {"+49 89 1234567", "plus vier neun acht neun eins zwei drei vier fünf sechs sieben"},
      {"+49 (0)30 123 45 67", "plus vier neun null drei null eins zwei drei vier fünf sechs sieben"},
      {"(030) 123 45-67", "null drei null eins zwei drei vier fünf sechs sieben"},
      {"0171-2345678", "null eins sieben eins zwei drei vier fünf sechs sieben acht"},
      {"030/1234567", "null drei null eins zwei drei vier fünf sechs sieben"},
      {"555-1234", "fünf fünf fünf eins zwei drei vier"},
      // Fewer than seven digits, a range of years, and a date stay what they are.
      {"030 123", "030 123"},
      {"1990-2000", "neunzehnhundertneunzig bis zweitausend"},
      {"13-12-2026", "dreizehnter Dezember zweitausendsechsundzwanzig"},
  });
}

// Addresses are spelled letter by letter, with capitals lowered and each punctuation mark named. A
// domain or at sign on its own is left as written.
TEST(GermanGrammarRoute, SpellsElectronicAddresses) {
  expectSpoken({
      {"Schreib an max.mustermann@web.de.", "Schreib an m a x Punkt m u s t e r m a n n at w e b Punkt d e."},
      {"WWW.Shop.de", "w w w Punkt s h o p Punkt d e"},
      {"https://www.abc-1.de/a_b?id=7",
       "h t t p s Doppelpunkt Slash Slash w w w Punkt a b c Bindestrich eins Punkt d e Slash a Unterstrich b "
       "Fragezeichen i d Gleichheitszeichen sieben"},
      {"http://beispiel.de:8080/", "h t t p Doppelpunkt Slash Slash b e i s p i e l Punkt d e Doppelpunkt acht null acht null Slash"},
      // A bare domain and a lone at sign are no addresses.
      {"Siehe web.de und @max", "Siehe web.de und @max"},
  });
}

// A scale word such as "Millionen" or "Mrd." is spoken before the currency, whether the sign leads
// or follows. A fully written "1.000.000 €" also comes out as "eine Million Euro".
TEST(GermanGrammarRoute, SaysTheScaleOfAnAmountBeforeItsCurrency) {
  expectSpoken({
      {"Es kostet €5 Millionen.", "Es kostet fünf Millionen Euro."},
      {"2,5 Mrd. €", "zwei Komma fünf Milliarden Euro"},
      {"1 Mio. €", "eine Million Euro"},
      {"$3 Milliarden", "drei Milliarden Dollar"},
      {"5 Mio. € und 1,5 Millionen $", "fünf Millionen Euro und eins Komma fünf Millionen Dollar"},
      {"1.000.000 €", "eine Million Euro"},
  });
}

// The inputs include the empty text and a text wrapped in spaces and a tab.
TEST(GermanGrammarRoute, ATextWithNothingToSpeakComesBackByteForByte) {
  for (const char* input : {"Nichts zu sagen.", "", "  Straße \t", "Mit 3D und A380", "Größe XL"}) {
    // apply answering std::nullopt means the classifier found no token. normalize must then return
    // every byte of the input, surrounding whitespace included.
    EXPECT_EQ(engine::apply(de::CLASSIFY.get(), input), std::nullopt) << input;
    EXPECT_EQ(de::normalize(input), input);
  }
}

// Written expressions of every class, built from random values; only forms
// the inverse normalizer writes as digits (numbers from 10 on).
std::vector<std::string> generatedExpressions() {
  static const std::vector<std::string> kMonths{"Januar", "Februar", "März", "April", "Mai", "Juni", "Juli",
                                                "August", "September", "Oktober", "November", "Dezember"};
  static const std::vector<std::string> kUnits{"km", "m", "cm", "kg", "g", "l", "ml", "min", "km/h"};
  static const std::vector<std::string> kSigns{"€", "$", "£"};
  // A fixed seed makes each call return the same sequence. Two tests call this function and so see
  // the same 1650 expressions: 150 rounds of eleven.
  std::mt19937_64 random(55);
  // uniform_int_distribution includes both ends, so between(10, 99) can return 10 as well as 99.
  auto between = [&](std::uint64_t low, std::uint64_t high) {
    return std::uniform_int_distribution<std::uint64_t>(low, high)(random);
  };
  // A point is inserted every three digits from the right. For 1234567, i starts at 4 ("1234.567")
  // and then 1 ("1.234.567"). Stopping at i > 0 keeps a point off the front, so 123456 becomes
  // "123.456" and not ".123.456".
  auto grouped = [](std::uint64_t n) {
    std::string digits = std::to_string(n);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<std::size_t>(i), ".");
    return digits;
  };
  auto anyNumber = [&] {
    // The upper limit is drawn first, so two-digit numbers are as likely as twelve-digit ones.
    // Every draw starts at 10.
    const std::uint64_t limits[] = {99, 9999, 999999, 999999999, 999999999999};
    const std::uint64_t n = between(10, limits[between(0, 4)]);
    return between(0, 1) ? grouped(n) : std::to_string(n);
  };
  // The value is padded to two digits: 7 gives "07" and 42 gives "42". Only values below 100 are
  // passed.
  auto two = [](std::uint64_t n) { return (n < 10 ? "0" : "") + std::to_string(n); };
  std::vector<std::string> expressions;
  for (int i = 0; i < 150; ++i) {
    const std::string sign = kSigns[between(0, 2)];
    // The first three forms are a plain or grouped number, the same with a leading minus, and a
    // comma decimal whose fraction of 0 to 999 is not padded.
    expressions.push_back(anyNumber());
    expressions.push_back("-" + anyNumber());
    expressions.push_back(std::to_string(between(10, 9999)) + "," + std::to_string(between(0, 999)));
    expressions.push_back(anyNumber() + " " + sign);
    // The two amount forms have two padded cent digits, with the currency sign after the amount or
    // glued before it.
    expressions.push_back(std::to_string(between(10, 99999)) + "," + two(between(1, 99)) + " " + sign);
    expressions.push_back(sign + std::to_string(between(10, 99999)) + "," + two(between(1, 99)));
    // A day from 10 to 31, then a month name and a four-digit year.
    expressions.push_back(std::to_string(between(10, 31)) + ". " + kMonths[between(0, 11)] + " " +
                          std::to_string(between(1100, 2199)));
    // A time with two-digit hours from 00 to 23 and minutes from 01 to 59.
    expressions.push_back(two(between(0, 23)) + ":" + two(between(1, 59)));
    // A number of 10 or more followed by a point, written as an ordinal.
    expressions.push_back(std::to_string(between(10, 9999)) + ".");
    // Denominators the inverse normalizer reads as one word (it keeps
    // "Dreiundfünfzigstel" in words).
    const std::uint64_t denominator = between(0, 1) ? between(3, 20) : between(2, 10) * 10;
    // The numerator is 10 to 99. The denominator is either 3 to 20 or a multiple of ten from 20 to
    // 100.
    expressions.push_back(std::to_string(between(10, 99)) + "/" + std::to_string(denominator));
    // The last index is kUnits.size() - 1, so any unit, km/h included, can be drawn.
    expressions.push_back(std::to_string(between(10, 99999)) + " " + kUnits[between(0, kUnits.size() - 1)]);
  }
  return expressions;
}

// Only digit sequences are compared, so grouping points, spaces and the words left by the inverse
// normalizer do not count. The failure message shows all three stages.
TEST(GermanGrammarRoute, GeneratedExpressionsComeBackWithTheirDigits) {
  for (const std::string& written : generatedExpressions()) {
    const std::string spoken = de::normalize(written);
    const std::string back = lib::normalize_with_lang(spoken, "de");
    EXPECT_EQ(checks::digitsOf(back), checks::digitsOf(written)) << written << " -> " << spoken << " -> " << back;
  }
}

// Numeric dates, telephone numbers, e-mail and web addresses, and amounts
// with a scale word, each with the digits the inverse normalizer writes back
// (a numeric date comes back with its month's name: its day and year).
std::vector<std::pair<std::string, std::string>> generatedAddressesAndDates() {
  // The seed is fixed, so both tests that call this function get the same 500 pairs: 100 rounds of
  // five.
  std::mt19937_64 random(55);
  auto between = [&](std::uint64_t low, std::uint64_t high) {
    return std::uniform_int_distribution<std::uint64_t>(low, high)(random);
  };
  auto digits = [&](std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += static_cast<char>('0' + between(0, 9));
    return text;
  };
  auto word = [&](std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += static_cast<char>('a' + between(0, 25));
    return text;
  };
  static const std::vector<std::string> kSeparators{".", "/", "-"};
  static const std::vector<std::string> kSigns{"€", "$", "£"};
  std::vector<std::pair<std::string, std::string>> expressions;
  auto add = [&](const std::string& written) { expressions.emplace_back(written, checks::digitsOf(written)); };
  for (int i = 0; i < 100; ++i) {
    const std::string separator = kSeparators[between(0, 2)];
    // A day from 10 to 28 exists in every month and always has two digits.
    const std::string day = std::to_string(between(10, 28));
    const std::string year = std::to_string(between(1100, 2199));
    // The month comes back as a name, so only the day and year digits are expected. For example,
    // "15/3/1999" expects "151999".
    expressions.emplace_back(day + separator + std::to_string(between(1, 12)) + separator + year, day + year);
    // The area code is "0", a digit from 1 to 9 and one to three more digits, so three to five
    // digits. The subscriber part adds six to eight, giving nine to thirteen digits in all, above
    // the seven-digit minimum of the telephone test.
    const std::string area = "0" + std::to_string(between(1, 9)) + digits(between(1, 3));
    add(area + (between(0, 1) ? " " : "-") + std::to_string(between(1, 9)) + digits(between(5, 7)));
    // A dotted local part that ends in a number from 1 to 99, an at sign and a ".de" domain.
    add(word(between(2, 6)) + "." + word(between(2, 6)) + std::to_string(between(1, 99)) + "@" + word(between(2, 6)) + ".de");
    add("https://www." + word(between(2, 6)) + ".de/" + word(between(1, 5)) + std::to_string(between(1, 9)));
    // A currency sign before 10 to 999, followed by the scale word.
    add(kSigns[between(0, 2)] + std::to_string(between(10, 999)) + " Millionen");
  }
  return expressions;
}

// The test asserts no spoken words. It only requires the numeric date and the same date written
// with the month's name to be spoken identically.
TEST(GermanGrammarRoute, NumericDatesAreSpokenLikeDatesWithTheMonthsName) {
  static const std::vector<std::string> kMonths{"Januar", "Februar", "März", "April", "Mai", "Juni", "Juli",
                                                "August", "September", "Oktober", "November", "Dezember"};
  std::mt19937_64 random(55);
  auto between = [&](std::uint64_t low, std::uint64_t high) {
    return std::uniform_int_distribution<std::uint64_t>(low, high)(random);
  };
  for (int i = 0; i < 100; ++i) {
    const std::uint64_t day = between(1, 31);
    const std::uint64_t month = between(1, 12);
    const std::string year = std::to_string(between(1000, 2199));
    // Half the months below ten get a leading zero, so both "3" and "03" are tried.
    const std::string numeric = std::to_string(day) + "." + (month < 10 && between(0, 1) ? "0" : "") + std::to_string(month) + "." + year;
    EXPECT_EQ(de::normalize(numeric), de::normalize(std::to_string(day) + ". " + kMonths[month - 1] + " " + year)) << numeric;
  }
}

TEST(GermanGrammarRoute, GeneratedAddressesAndDatesComeBackWithTheirDigits) {
  for (const auto& [written, digits] : generatedAddressesAndDates()) {
    const std::string spoken = de::normalize(written);
    const std::string back = lib::normalize_with_lang(spoken, "de");
    EXPECT_EQ(checks::digitsOf(back), digits) << written << " -> " << spoken << " -> " << back;
  }
}

// Each expression is embedded in a sentence, so tokens are also checked when text lies on both
// sides.
TEST(GermanGrammarRoute, TokensUseOnlyGermanClassesAndFieldsAndAreAllVerbalized) {
  for (const auto& [written, digits] : generatedAddressesAndDates()) {
    checks::expectWellFormed(de::CLASSIFY, de::VERBALIZE, "Es sind " + written + " heute.", kGerman);
  }
  for (const std::string& written : generatedExpressions()) {
    checks::expectWellFormed(de::CLASSIFY, de::VERBALIZE, "Es sind " + written + " heute.", kGerman);
  }
}

}  // namespace
}  // namespace textnorm::fst
