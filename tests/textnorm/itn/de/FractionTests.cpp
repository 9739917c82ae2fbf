/*
 * Tests German fractions. parse writes numerator/denominator, puts a whole part and a space before
 * a mixed fraction, and takes a leading minus. It refuses a lone denominator, an "und" between the
 * parts, or a denominator it cannot read. parse_denominator reads only a whole word, such as
 * "halbem" as 2 or "nulltel" as 0. It refuses "tausendstel", "einundzwanzigstel" and any word with
 * a trailing space.
 */
#include "textnorm/src/itn/de/Taggers.h"
#include "tests/textnorm/itn/en/ItnCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace fraction = textnorm::itn::de::fraction;

TEST(ItnDeFraction, WritesSimpleAndMixedFractions) {
  const std::vector<ItnCase> cases{
      {"drei viertel", "3/4"},
      {"ein halb", "1/2"},
      {"null drittel", "0/3"},
      {"zwei drei viertel", "2 3/4"},
      {"minus drei viertel", "-3/4"},
      {"drei ein hundertstel", "3/100"},
      {"drei hundertstel", "3/100"},
      {"fünf zwölftels", "5/12"},
      {"viertel", std::nullopt},
      {"zwei und drei viertel", std::nullopt},
      {"drei tausendstel", std::nullopt},
      {"drei einundzwanzigstel", std::nullopt},
      {"", std::nullopt},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(fraction::parse(c.spoken), c.written) << c.spoken;
}

TEST(ItnDeFraction, ReadsDenominatorWordsWhole) {
  EXPECT_EQ(fraction::parse_denominator("halbem"), 2);
  EXPECT_EQ(fraction::parse_denominator("dreissigstel"), 30);
  EXPECT_EQ(fraction::parse_denominator("nulltel"), 0);
  EXPECT_EQ(fraction::parse_denominator("tausendstel"), std::nullopt);
  EXPECT_EQ(fraction::parse_denominator("viertel "), std::nullopt);
  // The simple-fraction reader refuses the mixed form that parse accepts, so parse must split off
  // the whole part before calling it.
  EXPECT_EQ(fraction::parse_simple_fraction("zwei drei viertel"), std::nullopt);
}
