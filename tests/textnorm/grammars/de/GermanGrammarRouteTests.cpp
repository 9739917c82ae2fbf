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

const checks::Vocabulary kGerman{
    {"cardinal", "date", "decimal", "electronic", "fraction", "measure", "money", "ordinal", "telephone", "time"},
    {"country_code", "currency_maj", "currency_min", "day", "denominator", "domain", "fractional_part", "hours",
     "integer", "integer_part", "minutes", "month", "name", "negative", "number_part", "numerator", "protocol",
     "quantity", "seconds", "units", "username", "year", "zone"},
    true};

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
      {"Nimm 3/4 und 2 1/2", "Nimm drei Viertel und zwei ein Halb"},
      {"Er lief 12,5 km in 50 min.", "Er lief zwölf Komma fünf Kilometer in fünfzig Minuten."},
      {"Ich bin 1999 geboren, sie 2001.", "Ich bin neunzehnhundertneunundneunzig geboren, sie zweitausendeins."},
      {"Er ist 5.", "Er ist fünf."},
  };
  for (const auto& [written, spoken] : cases) EXPECT_EQ(de::normalize(written), spoken) << written;
}

TEST(GermanGrammarRoute, ATextWithNothingToSpeakComesBackByteForByte) {
  for (const char* input : {"Nichts zu sagen.", "", "  Straße \t", "Mit 3D und A380", "Größe XL"}) {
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
  std::mt19937_64 random(55);
  auto between = [&](std::uint64_t low, std::uint64_t high) {
    return std::uniform_int_distribution<std::uint64_t>(low, high)(random);
  };
  auto grouped = [](std::uint64_t n) {
    std::string digits = std::to_string(n);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<std::size_t>(i), ".");
    return digits;
  };
  auto anyNumber = [&] {
    const std::uint64_t limits[] = {99, 9999, 999999, 999999999, 999999999999};
    const std::uint64_t n = between(10, limits[between(0, 4)]);
    return between(0, 1) ? grouped(n) : std::to_string(n);
  };
  auto two = [](std::uint64_t n) { return (n < 10 ? "0" : "") + std::to_string(n); };
  std::vector<std::string> expressions;
  for (int i = 0; i < 150; ++i) {
    const std::string sign = kSigns[between(0, 2)];
    expressions.push_back(anyNumber());
    expressions.push_back("-" + anyNumber());
    expressions.push_back(std::to_string(between(10, 9999)) + "," + std::to_string(between(0, 999)));
    expressions.push_back(anyNumber() + " " + sign);
    expressions.push_back(std::to_string(between(10, 99999)) + "," + two(between(1, 99)) + " " + sign);
    expressions.push_back(sign + std::to_string(between(10, 99999)) + "," + two(between(1, 99)));
    expressions.push_back(std::to_string(between(10, 31)) + ". " + kMonths[between(0, 11)] + " " +
                          std::to_string(between(1100, 2199)));
    expressions.push_back(two(between(0, 23)) + ":" + two(between(1, 59)));
    expressions.push_back(std::to_string(between(10, 9999)) + ".");
    // Denominators the inverse normalizer reads as one word (it keeps
    // "Dreiundfünfzigstel" in words).
    const std::uint64_t denominator = between(0, 1) ? between(3, 20) : between(2, 10) * 10;
    expressions.push_back(std::to_string(between(10, 99)) + "/" + std::to_string(denominator));
    expressions.push_back(std::to_string(between(10, 99999)) + " " + kUnits[between(0, kUnits.size() - 1)]);
  }
  return expressions;
}

TEST(GermanGrammarRoute, GeneratedExpressionsComeBackWithTheirDigits) {
  for (const std::string& written : generatedExpressions()) {
    const std::string spoken = de::normalize(written);
    const std::string back = lib::normalize_with_lang(spoken, "de");
    EXPECT_EQ(checks::digitsOf(back), checks::digitsOf(written)) << written << " -> " << spoken << " -> " << back;
  }
}

TEST(GermanGrammarRoute, TokensUseOnlyGermanClassesAndFieldsAndAreAllVerbalized) {
  for (const std::string& written : generatedExpressions()) {
    checks::expectWellFormed(de::CLASSIFY, de::VERBALIZE, "Es sind " + written + " heute.", kGerman);
  }
}

}  // namespace
}  // namespace textnorm::fst
