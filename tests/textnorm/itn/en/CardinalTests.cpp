/*
 * Tests the English cardinal reader and tagger. words_to_number turns spoken words into a signed
 * 128-bit value or nothing, words_to_number_aviation also reads digit groups, and parse and
 * parse_aviation write the value as text or keep words that name things. Tables cover grammar,
 * scale words, digit strings, range limits and a deep chain of year phrases. A random round trip
 * feeds the number words of the written-to-spoken side back through the reader and the tagger.
 */
#include "textnorm/src/itn/en/Taggers.h"
#include "textnorm/src/tn/en/NumberWords.h"
#include "tests/textnorm/itn/en/ItnCase.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace cardinal = textnorm::itn::en::cardinal;
using textnorm::int128::Value;

namespace {

// Expected reading of one spoken text; an empty optional means the reader must refuse it.
struct ReadingCase {
  std::string spoken;
  std::optional<Value> value;
};

// Gives 10^n by repeated multiplication, and 1 for n of zero or less; callers here go up to n =
// 38, which still fits the signed 128-bit range.
Value pow10(int n) {
  Value v = 1;
  while (n-- > 0) v *= 10;
  return v;
}

}  // namespace

TEST(CardinalReader, ReadsGrammaticalNumbersYearsAndDigitStrings) {
  // Year-like readings work on a hundred count: "nineteen hundred oh five" is 1905, and a repeated
  // "nineteen hundred" adds its groups, so 1900 + 1900 = 3800. A lone "oh" or "and" is no number.
  const std::vector<ReadingCase> cases{
      {"zero", 0},
      {"two hundred twenty five", 225},
      {"one million two thousand", 1'002'000},
      {"thousand", 1000},
      {"hundred", 100},
      {"three lakh", 300'000},
      {"two crore", 20'000'000},
      {"two thousand million", 2'000'000'000},
      {"one hundred thousand million", 100'000'000'000},
      {"fifteen hundred thousand", 1'500'000},
      {"twelve hundred million", 1'200'000'000},
      {"a thousand", 1000},
      {"a hundred and five", 105},
      {"and", std::nullopt},
      {"", std::nullopt},
      {"oh", std::nullopt},
      {"oh five", 5},
      {"one oh one", 101},
      {"one two three", 123},
      {"oh seven", 7},
      {"nineteen hundred", 1900},
      {"nineteen hundred oh five", 1905},
      {"twenty hundred", 2000},
      {"twenty hundred twelve", 2012},
      {"five hundred", 500},
      {"nineteen hundred nineteen hundred", 3800},
      {"Twenty  One", 21},
      {"twenty one hello", std::nullopt},
      {"hello", std::nullopt},
      {"one sextillion", pow10(21)},
      // 39 digit words: the largest signed 128-bit value, then one past it.
      {"one seven zero one four one one eight three four six zero four six nine two three one seven three one six "
       "eight seven three zero three seven one five eight eight four one zero five seven two seven",
       std::numeric_limits<Value>::max()},
      {"one seven zero one four one one eight three four six zero four six nine two three one seven three one six "
       "eight seven three zero three seven one five eight eight four one zero five seven two eight",
       std::nullopt},
  };
  for (const ReadingCase& c : cases) EXPECT_EQ(cardinal::words_to_number(c.spoken), c.value) << c.spoken;
}

// "and" joins the rest of a number after "hundred" or a scale word; "a" is
// one before them. Anywhere else they stand between two numbers, or
// between a number and other words, and nothing is one number.
TEST(CardinalReader, ReadsAndAndAOnlyInsideOneNumber) {
  const std::vector<ReadingCase> cases{
      {"one hundred and five", 105},
      {"two thousand and twenty", 2020},
      {"one million and one", 1'000'001},
      {"nineteen hundred and five", 1905},
      {"one thousand and a hundred", 1100},
      {"a million", 1'000'000},
      {"five and six", std::nullopt},
      {"one and two", std::nullopt},
      {"twenty and one", std::nullopt},
      {"and one", std::nullopt},
      {"one hundred and", std::nullopt},
      {"one hundred and thousand", std::nullopt},
      {"five a", std::nullopt},
      {"a five", std::nullopt},
      {"one a hundred", std::nullopt},
  };
  for (const ReadingCase& c : cases) {
    EXPECT_EQ(cardinal::words_to_number(c.spoken), c.value) << c.spoken;
    // Both readers must agree on every row, so the aviation reader keeps the same rules for "and"
    // and "a".
    EXPECT_EQ(cardinal::words_to_number_aviation(c.spoken), c.value) << c.spoken;
  }
}

TEST(CardinalReader, GivesNothingPastTheSignedRangeInsteadOfWrapping) {
  // Every "hundred" multiplies the group: 10^38 fits, 10^40 does not.
  std::string hundreds = "one";
  for (int i = 0; i < 19; ++i) hundreds += " hundred";
  EXPECT_EQ(cardinal::words_to_number(hundreds), pow10(38));
  EXPECT_EQ(cardinal::words_to_number(hundreds + " hundred"), std::nullopt);
  // parse has the same limit as the reader, so an overflowing count writes nothing rather than a
  // wrapped number.
  EXPECT_EQ(cardinal::parse(hundreds + " hundred"), std::nullopt);
  // A scale word multiplies the group before it.
  const std::string eightHundreds = "one hundred hundred hundred hundred hundred hundred hundred hundred";
  // Eight hundreds make 10^16, and sextillion (10^21) lifts it to 10^37. With ten hundreds the
  // group is 10^20, and 10^41 is past the limit.
  EXPECT_EQ(cardinal::words_to_number(eightHundreds + " sextillion"), pow10(37));
  EXPECT_EQ(cardinal::words_to_number(eightHundreds + " hundred hundred sextillion"), std::nullopt);
  // A three-digit group before a scale word is multiplied whole: 999 × 10^21.
  EXPECT_EQ(cardinal::words_to_number("nine hundred ninety nine sextillion"), 999 * pow10(21));
  // A scale word repeated adds its group again: no overflow from repetition alone.
  EXPECT_EQ(cardinal::words_to_number("one sextillion sextillion"), 2 * pow10(21));
}

TEST(CardinalReader, ReadsLongChainsOfYearsWithoutRecursing) {
  // Each "nineteen hundred" reads the rest as a number of its own.
  std::string text;
  // One hundred thousand year phrases end in "x", which no number holds, so the reading can only
  // fail after walking the whole chain. A reader that went one call deeper per phrase would need
  // that many nested calls.
  for (int i = 0; i < 100'000; ++i) text += "nineteen hundred ";
  text += "x";
  EXPECT_EQ(cardinal::words_to_number(text), std::nullopt);
}

TEST(CardinalReader, ReadsDigitGroups) {
  // The aviation reader joins adjacent groups as digits: "one twenty" is 1 then 20, giving 120,
  // and "twenty zero" is 20 then 0, giving 200. A word that is no number refuses the text.
  const std::vector<ReadingCase> cases{
      {"one twenty", 120},
      {"one twenty five", 125},
      {"nineteen eighty four", 1984},
      {"twenty twenty one", 2021},
      {"twenty zero", 200},
      {"twelve", 12},
      {"two hundred", 200},
      {"one two three", 123},
      {"twenty one", 21},
      {"hello twenty", std::nullopt},
      {"", std::nullopt},
  };
  for (const ReadingCase& c : cases) EXPECT_EQ(cardinal::words_to_number_aviation(c.spoken), c.value) << c.spoken;
}

TEST(CardinalTagger, WritesNumbersAndKeepsWordsThatNameThings) {
  // Letter case decides for some words. Lower-case "twelve" becomes 12, while "Twelve" stays a
  // word, yet "Eleven" is written 11, and "zero" stays a word, only trimmed. A sign word alone
  // gives nothing, and "minus zero" keeps its sign as "-0".
  const std::vector<ItnCase> cases{
      {"twenty one", "21"},
      {"Minus five", "-5"},
      {"negative one hundred", "-100"},
      {"one thousand two hundred thirty four", "1234"},
      {"a hundred and five", "105"},
      {"hello", std::nullopt},
      {"zero", "zero"},
      {"  Zero ", "Zero"},
      {"Twelve", "Twelve"},
      {"twelve", "12"},
      {"Twelve Days", std::nullopt},
      {"Eleven", "11"},
      {"minus", std::nullopt},
      {"minus zero", "-0"},
      {"", std::nullopt},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(cardinal::parse(c.spoken), c.written) << c.spoken;
  // The aviation writer reads digit groups and keeps the sign: "minus one twenty" is -120.
  EXPECT_EQ(cardinal::parse_aviation("nineteen eighty four"), "1984");
  EXPECT_EQ(cardinal::parse_aviation("minus one twenty"), "-120");
}

TEST(CardinalReader, ReadsBackEveryNumberTheWrittenToSpokenSideSays) {
  // A fixed seed gives the same 3000 drawn values on each run.
  std::mt19937_64 random(48);
  std::vector<std::int64_t> values{0, 1, 9, 10, 11, 19, 20, 99, 100, 101, 110, 999, 1000, 1001, 1100, 1999, 2000,
                                   std::numeric_limits<std::int64_t>::max()};
  for (int i = 0; i < 3000; ++i) {
    // Shifting the 64-bit draw right by one clears the top bit, so n lies between 0 and INT64_MAX.
    const std::int64_t n = static_cast<std::int64_t>(random() >> 1);
    values.push_back(n >> (random() % 63));  // every magnitude, not only the largest
  }
  for (std::int64_t n : values) {
    const std::string plain = textnorm::tn::en::number_to_words(n);
    // The same value said with "and", built from the unsigned 128-bit entry point.
    const std::string withAnd = textnorm::tn::en::number_to_words_and(static_cast<unsigned __int128>(n));
    ASSERT_EQ(cardinal::words_to_number(plain), Value{n}) << plain;
    ASSERT_EQ(cardinal::words_to_number(withAnd), Value{n}) << withAnd;
    const std::optional<std::string> written = cardinal::parse(plain);
    // Zero is written as the word "zero", as in the tagger table; every other value is written as
    // its decimal digits.
    ASSERT_EQ(written, n == 0 ? "zero" : std::to_string(n)) << plain;
    // No negative values are drawn, so the sign is checked by putting "minus" before the words of
    // each positive value.
    if (n > 0) {
      ASSERT_EQ(cardinal::parse("minus " + plain), "-" + std::to_string(n)) << plain;
    }
  }
}

// Inside a group a unit follows only a tens word or "hundred", and a tens
// word only "hundred": numbers below a hundred that do not compose are digit
// groups, never their sum.
TEST(CardinalReader, ReadsNumbersThatDoNotComposeAsDigitGroups) {
  // Trace: "twenty eleven" cannot continue twenty inside a group, so it reads as the groups 20 and
  // 11, giving 2011. In "two thousand twenty twenty" the second twenty neither composes nor forms
  // a group the table accepts, so there is no reading.
  const std::vector<ReadingCase> cases{
      {"twenty twenty", 2020},
      {"nineteen eighty four", 1984},
      {"ten fifteen", 1015},
      {"one twenty five", 125},
      {"twenty eleven", 2011},
      {"twenty five", 25},
      {"one hundred twenty five", 125},
      {"twenty one hundred", 2100},
      {"two thousand twenty", 2020},
      {"two thousand twenty twenty", std::nullopt},
      {"five hundred six seven", std::nullopt},
  };
  for (const ReadingCase& c : cases) EXPECT_EQ(cardinal::words_to_number(c.spoken), c.value) << c.spoken;
}
