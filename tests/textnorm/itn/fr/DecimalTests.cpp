/*
 * Checks the French decimal tagger: virgule writes a comma, the integer part is grouped in threes
 * with spaces, fraction digits are grouped from the left, and a scale word keeps its typed
 * spelling.
 */
#include "textnorm/src/itn/fr/Taggers.h"
#include "tests/textnorm/itn/en/ItnCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace decimal = textnorm::itn::fr::decimal;

// Digits spoken one by one group after three, so un quatre un cinq neuf gives 141 59. With no
// integer part the comma comes first, even after moins.
TEST(ItnFrDecimal, WritesDecimalsWithACommaAndGroupedDigits) {
  const std::vector<ItnCase> cases{
      {"trois virgule quatorze", "3,14"},
      {"zéro virgule cinq", "0,5"},
      {"zero virgule cinq", "0,5"},
      {"moins deux virgule cinq", "-2,5"},
      {"mille deux cent trente-quatre virgule cinq", "1 234,5"},
      {"douze millions trois cent quarante-cinq mille six cent soixante-dix-huit virgule un", "12 345 678,1"},
      {"trois virgule un quatre un cinq neuf", "3,141 59"},
      {"trois virgule vingt-cinq", "3,25"},
      {"virgule cinq", ",5"},
      {"moins virgule cinq", "-,5"},
      {"deux virgule", std::nullopt},
      {"deux virgule bonjour", std::nullopt},
      {"bonjour virgule deux", std::nullopt},
      {"Trois Virgule Quatorze", "3,14"},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(decimal::parse(c.spoken), c.written) << c.spoken;
}

// mille counts as a scale word here, giving 2 mille, but a scale word with no number before it
// gives nothing.
TEST(ItnFrDecimal, KeepsAScaleWordAsTyped) {
  const std::vector<ItnCase> cases{
      {"deux millions", "2 millions"},
      {"deux virgule cinq milliards", "2,5 milliards"},
      {"deux mille", "2 mille"},
      {"vingt-cinq mille", "25 mille"},
      {"Trois Millions", "3 Millions"},
      {"mille", std::nullopt},
      {"million", std::nullopt},
      {"bonjour millions", std::nullopt},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(decimal::parse(c.spoken), c.written) << c.spoken;
}

// parse_integer_part trims, folds case and reads zéro, which the cardinal reader rejects. A value
// past 64 bits gives nothing, and so does a decimal built on it.
TEST(ItnFrDecimal, ReadsIntegerParts) {
  EXPECT_EQ(decimal::parse_integer_part(" Zéro "), 0);
  EXPECT_EQ(decimal::parse_integer_part("vingt-deux"), 22);
  EXPECT_EQ(decimal::parse_integer_part(""), std::nullopt);
  EXPECT_EQ(decimal::parse_integer_part("bonjour"), std::nullopt);
  // Past 64 bits: nothing rather than a wrapped value.
  EXPECT_EQ(decimal::parse_integer_part("dix trillions"), std::nullopt);
  EXPECT_EQ(decimal::parse_virgule_decimal("dix trillions virgule cinq"), std::nullopt);
}
