/*
 * Tests the German money tagger, which writes the currency sign first and any minor amount after a
 * comma as two digits. The minor amount may be named in cents, joined with "und", or left unnamed
 * after the major unit. Decimal digits are copied as said, so "fünf null" gives ",50" and a single
 * "fünf" gives ",5".
 */
#include "textnorm/src/itn/de/Taggers.h"
#include "tests/textnorm/itn/en/ItnCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace money = textnorm::itn::de::money;

TEST(ItnDeMoney, WritesAmountsWithTheirSymbol) {
  const std::vector<ItnCase> cases{
      {"fünf euro", "€5"},
      {"zwanzig dollar", "$20"},
      {"zehn pfund", "£10"},
      {"Fünf Euro fünfzig Cent", "€5,50"},
      {"fünf euro und fünfzig cent", "€5,50"},
      {"fünf dollar und fünf cent", "$5,05"},
      {"zwei pfund zehn pence", "£2,10"},
      {"fünf euro fünfzig", "€5,50"},
      {"fünfzig cent", "€0,50"},
      {"ein penny", "£0,01"},
      {"hundertzehn cent", "110 cent"},
      {"drei komma fünf null euro", "€3,50"},
      {"drei komma fünf euro", "€3,5"},
      {"null komma fünf euro", std::nullopt},
      {"fünf millionen euro", "€5 millionen"},
      {"zwei komma fünf milliarden dollar", "$2,5 milliarden"},
      {"euro", std::nullopt},
      {"fünfeuro", std::nullopt},
      {"fünf äpfel", std::nullopt},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(money::parse(c.spoken), c.written) << c.spoken;
}

// 99 still fits the two places after the comma, but 150 does not. With "und", both amounts stay
// written apart; without it, nothing is given.
TEST(ItnDeMoney, NeverWritesAMinorAmountOfOneHundredOrMoreAfterTheComma) {
  const std::vector<ItnCase> cases{
      {"fünf dollar und hundertfünfzig cent", "$5 und 150 cent"},
      {"fünf euro hundertfünfzig cent", std::nullopt},
      {"fünf euro hundertfünfzig", std::nullopt},
      {"fünf euro neunundneunzig", "€5,99"},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(money::parse(c.spoken), c.written) << c.spoken;
}

TEST(ItnDeMoney, ReadsItsParts) {
  EXPECT_EQ(money::parse_simple_money("fünf euros"), "€5");
  EXPECT_EQ(money::parse_simple_money("foo euro"), std::nullopt);
  EXPECT_EQ(money::parse_cents_only("zwölf pence"), "£0,12");
  EXPECT_EQ(money::parse_cents_only("cent"), std::nullopt);
  // parse_decimal_digits takes one digit word per figure; "fünfzig" is a number, not a digit, and
  // gives nothing.
  EXPECT_EQ(money::parse_decimal_digits("fünf null ein"), "501");
  EXPECT_EQ(money::parse_decimal_digits("fünfzig"), std::nullopt);
  EXPECT_EQ(money::parse_decimal_digits(""), std::nullopt);
}
