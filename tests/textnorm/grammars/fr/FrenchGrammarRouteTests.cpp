// The French grammars through the grammar route: the example and sentences
// in French, texts with nothing to speak, and the round trip of generated
// expressions through the French inverse normalizer.

#include "tests/textnorm/grammars/GrammarRouteChecks.h"
#include "textnorm/src/fst/LanguageGrammars.h"
#include "textnorm/src/lib/LanguageItn.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace textnorm::fst {
namespace {

// The class names and field names that French tokens may use, checked by expectWellFormed in the
// date test and in the last test.
const checks::Vocabulary kFrench{
    {"cardinal", "date", "decimal", "fraction", "ordinal", "telephone"},
    {"country_code", "day", "denominator", "extension", "fractional_part", "integer", "integer_part", "month",
     "morphosyntactic_features", "name", "negative", "number_part", "numerator", "quantity", "year"},
    true};

// Covers cardinals, ordinals with the suffixes "er", "re" and "e", a negative, a decimal with a
// comma, fractions, a mixed number and a year; "2 300 000", grouped with spaces, is read as one
// number.
TEST(FrenchGrammarRoute, SpeaksSentencesInFrench) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"Il a 21 ans.", "Il a vingt et un ans."},
      {"Le 1er mars 2024, la 21e fois.", "Le premier mars deux mille vingt-quatre, la vingt et unième fois."},
      {"Il y a 2 300 000 habitants.", "Il y a deux millions trois cent mille habitants."},
      {"Soit 80, 280 ou 200 000.", "Soit quatre-vingts, deux cent quatre-vingts ou deux cent mille."},
      {"Il fait -12 degrés.", "Il fait moins douze degrés."},
      {"Pi vaut 3,14.", "Pi vaut trois virgule un quatre."},
      {"Prends 3/4, 1/2 et 2 3/4.", "Prends trois quarts, un demi et deux et trois quarts."},
      {"Né en 1999.", "Né en mille neuf cent quatre-vingt-dix-neuf."},
      {"La 1re et le 5e.", "La première et le cinquième."},
  };
  // The input is streamed into each failure message so the failing case can be found.
  for (const auto& [written, spoken] : cases) EXPECT_EQ(fr::normalize(written), spoken) << written;
}

// Dates are written day first and the month comes out as its name, for example "13/12/2026" gives
// "treize décembre"; day 1 is spoken "premier".
TEST(FrenchGrammarRoute, SpeaksNumericDatesWithTheMonthsName) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"Le 13/12/2026.", "Le treize décembre deux mille vingt-six."},
      {"1/2/2020", "premier février deux mille vingt"},
      {"01-02-26", "premier février vingt-six"},
      {"21/8/1999", "vingt et un août mille neuf cent quatre-vingt-dix-neuf"},
      // Full stops make a date only before a year of four digits.
      {"1.2.2020", "premier février deux mille vingt"},
      {"1.2.20", "un point deux point vingt"},
  };
  for (const auto& [written, spoken] : cases) {
    EXPECT_EQ(fr::normalize(written), spoken) << written;
    // Each date is also checked token by token against kFrench.
    checks::expectWellFormed(fr::CLASSIFY, fr::VERBALIZE, written, kFrench);
  }
}

TEST(FrenchGrammarRoute, NumericDatesComeBackWithTheirDayAndYear) {
  static const std::vector<std::string> kMonths{"janvier", "février", "mars",      "avril",   "mai",      "juin",
                                                "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};
  // Fixed seed 55, so every run draws the same 100 dates.
  std::mt19937_64 random(55);
  auto between = [&](std::uint64_t low, std::uint64_t high) {
    return std::uniform_int_distribution<std::uint64_t>(low, high)(random);
  };
  for (int i = 0; i < 100; ++i) {
    // Days 10 to 28 exist in every month and stay in digits on the way back, since the inverse
    // normalizer keeps "un" to "neuf" as words.
    const std::string day = std::to_string(between(10, 28));
    const std::uint64_t month = between(1, 12);
    const std::string year = std::to_string(between(1100, 2199));
    // Only "/" and "-" are drawn; both give a date whatever the length of the year.
    const std::string separator = between(0, 1) ? "/" : "-";
    const std::string written = day + separator + std::to_string(month) + separator + year;
    const std::string spoken = fr::normalize(written);
    // A numeric date must be spoken exactly like the same date with its month written as a name;
    // kMonths[month - 1] maps months 1 to 12 onto indexes 0 to 11.
    EXPECT_EQ(spoken, fr::normalize(day + " " + kMonths[month - 1] + " " + year)) << written;
    const std::string back = lib::normalize_with_lang(spoken, "fr");
    // The month comes back as a name rather than digits, so only the day and the year are
    // expected, for example "21/8/1999" gives "211999".
    EXPECT_EQ(checks::digitsOf(back), day + year) << written << " -> " << spoken << " -> " << back;
  }
}

// Covers the empty string, bare whitespace and digits glued to letters ("A380", "3D"): the
// classifier matches nothing and normalize returns the input unchanged.
TEST(FrenchGrammarRoute, ATextWithNothingToSpeakComesBackByteForByte) {
  for (const char* input : {"Rien à dire.", "", "  « Voilà » \t", "Un A380 en 3D"}) {
    EXPECT_EQ(engine::apply(fr::CLASSIFY.get(), input), std::nullopt) << input;
    EXPECT_EQ(fr::normalize(input), input);
  }
}

// Written expressions of every class from random values, in forms the
// inverse normalizer writes as digits: it keeps "un" to "neuf" in words, a
// whole number of thousands ("vingt mille") as "20 mille", and reads an
// ordinal of several words ("sept cent trentième") or a numerator with "et"
// ("trente et un neuvièmes") as a fraction of its own.
std::vector<std::string> generatedExpressions() {
  static const std::vector<std::string> kMonths{"janvier", "février", "mars",      "avril",   "mai",      "juin",
                                                "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};
  std::mt19937_64 random(55);
  auto between = [&](std::uint64_t low, std::uint64_t high) {
    return std::uniform_int_distribution<std::uint64_t>(low, high)(random);
  };
  auto number = [&] {
    const std::uint64_t limits[] = {99, 9999, 99999, 999999999};
    // Picks one of four limits, then draws from 10 so that the number never has a single digit.
    std::uint64_t n = between(10, limits[between(0, 3)]);
    // From 1000 up, only the millions are kept; the thousands are redrawn from 0 to 99 and the
    // units from 1 to 999, so the number is never a whole number of thousands, for example 4567890
    // becomes 4000000 + 37000 + 512 = 4037512.
    if (n >= 1000) n = n / 1000000 * 1000000 + between(0, 99) * 1000 + between(1, 999);
    std::string digits = std::to_string(n);
    // Half of the numbers are grouped in threes with spaces. Inserting from the right leaves the
    // earlier positions valid: "4037512" becomes "4037 512" and then "4 037 512".
    if (between(0, 1)) {
      for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<std::size_t>(i), " ");
    }
    return digits;
  };
  std::vector<std::string> expressions;
  // 200 rounds of six expressions each give 1200 expressions.
  for (int i = 0; i < 200; ++i) {
    expressions.push_back(number());
    expressions.push_back("-" + number());
    // A decimal with a comma; the fractional part comes from to_string, so it has no leading
    // zeros.
    expressions.push_back(std::to_string(between(10, 9999)) + "," + std::to_string(between(0, 999)));
    expressions.push_back(std::to_string(between(10, 31)) + " " + kMonths[between(0, 11)] + " " +
                          std::to_string(between(1100, 2199)));
    expressions.push_back(std::to_string(between(10, 99)) + "e");
    // Numerator between 10 and 99, combined with a denominator from 2 to 20.
    std::uint64_t numerator = between(10, 99);
    // 21, 31, 41, 51, 61 and 71 are spoken with "et" and become 22, 32 and so on; 81 and 91 fail
    // the test against 80 and are kept.
    if (numerator % 10 == 1 && numerator > 20 && numerator < 80) ++numerator;
    expressions.push_back(std::to_string(numerator) + "/" + std::to_string(between(2, 20)));
  }
  return expressions;
}

TEST(FrenchGrammarRoute, GeneratedExpressionsComeBackWithTheirDigits) {
  for (const std::string& written : generatedExpressions()) {
    const std::string spoken = fr::normalize(written);
    const std::string back = lib::normalize_with_lang(spoken, "fr");
    // Passes when checks::digitsOf gives the same result for the text read back and for the
    // written one.
    EXPECT_EQ(checks::digitsOf(back), checks::digitsOf(written)) << written << " -> " << spoken << " -> " << back;
  }
}

TEST(FrenchGrammarRoute, TokensUseOnlyFrenchClassesAndFieldsAndAreAllVerbalized) {
  for (const std::string& written : generatedExpressions()) {
    // Each expression is put inside a sentence, so it is checked together with the words around
    // it.
    checks::expectWellFormed(fr::CLASSIFY, fr::VERBALIZE, "Il y a " + written + " ici.", kFrench);
  }
}

}  // namespace
}  // namespace textnorm::fst
