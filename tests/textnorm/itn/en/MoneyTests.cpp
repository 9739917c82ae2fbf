/*
 * Tests the English money tagger, which writes spoken amounts with a currency sign or name. It
 * also tests its helpers: one reads the dollar count and one reads the digits after a point.
 */
#include "textnorm/src/itn/en/Taggers.h"
#include "tests/textnorm/itn/en/ItnCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace money = textnorm::itn::en::money;

TEST(ItnMoneyTagger, WritesAmountsWithTheirCurrency) {
  // The unit word must agree with the count, so "one dollars" is refused. A number after dollars
  // is the cents, so "ten dollars five" is $10.05. A scale word keeps its typed case after the
  // amount. Yen and won take their signs only with a scale, and yuan keeps its name.
  const std::vector<ItnCase> cases{
      {"one dollars", std::nullopt},
      {"one dollar", "$1"},
      {"two dollars", "$2"},
      {"One Dollar", "$1"},
      {"one cent", "$0.01"},
      {"five cents", "$0.05"},
      {"five dollars fifty", "$5.50"},
      {"ten dollars five", "$10.05"},
      {"five dollars one hundred", std::nullopt},
      {"five dollars and fifty cents", "$5.50"},
      {"one dollar and one cent", "$1.01"},
      {"five dollars and fifty", "$5.50"},
      {"five united states dollars and five cents", "$5.05"},
      {"five dollars twenty cents", "$5.20"},
      {"twenty million dollars", "$20 million"},
      {"twenty Million Dollars", "$20 Million"},
      {"five Million dollars", "$5 Million"},
      {"two point five billion dollars", "$2.5 billion"},
      {"five point two five dollars", "$5.25"},
      {"point five dollars", "$.5"},
      {"five point dollars", std::nullopt},
      {"three billion yen", "\u00A53 billion"},
      {"five trillion won", "\u20A95 trillion"},
      {"five million yuan", "5 million yuan"},
      {"five point five million yuan", "5.5 million yuan"},
      {"five yen", std::nullopt},
      {"five fifty dollars", "$550"},
      {"nine ninety nine dollars", "$999"},
      {"fifteen hundred dollars", "$1500"},
      {"two thousand five hundred dollars", "$2500"},
      {"one thousand one hundred dollars", "$1100"},
      {"one dollar twenty five cents", "$1.25"},
      {"one dollar bill", std::nullopt},
      {"  five dollars  ", "$5"},
      {"hello dollars", std::nullopt},
      {"", std::nullopt},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(money::parse(c.spoken), c.written) << c.spoken;
}

TEST(ItnMoneyTagger, NeverWritesAnAmountAtAnotherValue) {
  // A hundred cents or more is no cents field: "$5.150" would read as $5.15.
  const std::vector<ItnCase> cases{
      {"five dollars and one hundred fifty cents", std::nullopt},
      {"one hundred fifty cents", std::nullopt},
      {"five dollars one hundred cents", std::nullopt},
      {"ninety nine cents", "$0.99"},
      {"zero cents", "$0.00"},
      {"five dollars and ninety nine cents", "$5.99"},
      // A point with no digit word after it is no amount: not "$5." or "$.".
      {"five point  dollars", std::nullopt},
      {"point  dollars", std::nullopt},
  };
  // Zero cents is still written, as $0.00, and ninety nine is the largest cents count the table
  // accepts.
  for (const ItnCase& c : cases) EXPECT_EQ(money::parse(c.spoken), c.written) << c.spoken;
}

TEST(ItnMoneyTagger, ReadsDollarCountsAndDecimalDigits) {
  // The dollar count accepts digit groups and adjacent digits: "five fifty" joins 5 and 50 into
  // 550, and "five five" is 55.
  EXPECT_EQ(money::parse_money_number("five fifty"), 550);
  EXPECT_EQ(money::parse_money_number("twelve hundred"), 1200);
  EXPECT_EQ(money::parse_money_number("five five"), 55);
  EXPECT_EQ(money::parse_money_number("hello"), std::nullopt);
  // Each decimal digit is one word, with "oh" as 0. Empty text gives an empty string, and a tens
  // word such as "twenty" is refused.
  EXPECT_EQ(money::parse_decimal_digits("two five oh"), "250");
  EXPECT_EQ(money::parse_decimal_digits(""), "");
  EXPECT_EQ(money::parse_decimal_digits("twenty"), std::nullopt);
}
