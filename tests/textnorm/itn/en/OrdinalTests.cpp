/*
 * Tests the English ordinal tagger, which writes a spoken ordinal as digits with their suffix, or
 * writes a number before an ordinal word as a count or a share. It also tests value, which gives
 * the ordinal's number alone.
 */
#include "textnorm/src/itn/en/Taggers.h"
#include "tests/textnorm/itn/en/ItnCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace ordinal = textnorm::itn::en::ordinal;

TEST(ItnOrdinalTagger, WritesDigitsWithTheirSuffix) {
  // The suffix follows the last two digits: 11th, 12th and 13th, but 22nd and 23rd. "a hundred and
  // first" is read, yet "a hundredth" is refused.
  const std::vector<ItnCase> cases{
      {"first", "1st"},
      {"eleventh", "11th"},
      {"twelfth", "12th"},
      {"thirteenth", "13th"},
      {"twenty third", "23rd"},
      {"twenty second", "22nd"},
      {"one hundred twelfth", "112th"},
      {"one hundred and first", "101st"},
      {"hundredth", "100th"},
      {"two hundredth", "200th"},
      {"one thousand two hundredth", "1200th"},
      {"two thousandth", "2000th"},
      {"a hundred and first", "101st"},
      {"zeroth", "0th"},
      {"  Twenty  First ", "21st"},
      {"a hundredth", std::nullopt},
      {"first second", std::nullopt},
      {"seconds", std::nullopt},
      {"twenty", std::nullopt},
      {"", std::nullopt},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(ordinal::parse(c.spoken), c.written) << c.spoken;
}

// An ordinal word continues a number only after a tens word ("twenty first")
// or a hundred or scale word; after a whole number it is what that number
// counts: seconds, or shares.
TEST(ItnOrdinalTagger, NumberBeforeAnOrdinalWordThatCannotContinueItCountsTheWord) {
  const std::vector<ItnCase> cases{
      {"one second", "1 second"},
      {"twenty one second", "21 second"},
      {"One Second", "1 Second"},
      {"one third", "1/3"},
      {"five twentieth", "5 twentieth"},
      {"twenty twentieth", "20 twentieth"},
      {"twenty eleventh", "20 eleventh"},
      {"one hundred second", "102nd"},
      {"a second", std::nullopt},
      {"hello second", std::nullopt},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(ordinal::parse(c.spoken), c.written) << c.spoken;
  // value reads only an ordinal that continues its number, so "one second", written as a count,
  // has no value.
  EXPECT_EQ(ordinal::value("one second"), std::nullopt);
  EXPECT_EQ(ordinal::value("twenty second"), 22);
}

TEST(ItnOrdinalTagger, GivesNothingWhenTheValueLeavesTheRange) {
  std::string hundreds = "one";
  for (int i = 0; i < 18; ++i) hundreds += " hundred";  // 10^36
  // Eighteen hundreds make 10^36, and "hundredth" adds a factor of 100, so 10^38 still fits. With
  // "billionth" the value would be 10^45, past the signed range.
  EXPECT_EQ(ordinal::parse(hundreds + " hundredth"), "1" + std::string(38, '0') + "th");
  EXPECT_EQ(ordinal::parse(hundreds + " billionth"), std::nullopt);
}
