/*
 * Checks French fraction reading: parse writes a fraction as numerator/denominator and "N et
 * fraction" as a mixed number, and parse_simple_fraction reads one fraction phrase alone.
 */
#include "textnorm/src/itn/fr/Taggers.h"
#include "tests/textnorm/itn/en/ItnCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace fraction = textnorm::itn::fr::fraction;

// Thirds read only as "tiers", so "troisièmes" and "tier" give nothing, and a bare denominator
// other than "demi" gives nothing too. Case is ignored. "vingt et un centièmes" splits at "et"
// into 20 and 1/100, while hyphenated "vingt-et-un" is a single numerator, 21.
TEST(ItnFrFraction, WritesFractionsAndMixedNumbers) {
  const std::vector<ItnCase> cases{
      {"demi", "1/2"},
      {"un demi", "1/2"},
      {"trois quarts", "3/4"},
      {"un tiers", "1/3"},
      {"deux cinquièmes", "2/5"},
      {"trois cinquièmes", "3/5"},
      {"cinq huitièmes", "5/8"},
      {"une dix-septième", "1/17"},
      {"sept quatre-vingt-dixièmes", "7/90"},
      {"trois centièmes", "3/100"},
      {"vingt et un centièmes", "20 1/100"},
      {"vingt-et-un centièmes", "21/100"},
      {"quart", std::nullopt},
      {"un tier", std::nullopt},
      {"deux troisièmes", std::nullopt},
      {"deux millièmes", std::nullopt},
      {"deux et demi", "2 1/2"},
      {"trois et un quart", "3 1/4"},
      {"une et demie", std::nullopt},
      {"vingt et un tiers", "20 1/3"},
      {"bonjour et demi", std::nullopt},
      {"Trois Quarts", "3/4"},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(fraction::parse(c.spoken), c.written) << c.spoken;
}

TEST(ItnFrFraction, ReadsSimpleFractions) {
  // Blanks around the phrase are trimmed, the feminine "demie" gives nothing, and "deux demis"
  // stays unreduced as 2/2.
  EXPECT_EQ(fraction::parse_simple_fraction(" demi "), "1/2");
  EXPECT_EQ(fraction::parse_simple_fraction("une demie"), std::nullopt);
  EXPECT_EQ(fraction::parse_simple_fraction("deux demis"), "2/2");
  EXPECT_EQ(fraction::parse_simple_fraction("tiers"), std::nullopt);
}
