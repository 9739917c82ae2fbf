#include "textnorm/src/tn/de/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace de = textnorm::tn::de;

TEST(GermanCardinalTagger, ReadsIntegersWithFullStopsAndSpaces) {
  const std::vector<TaggerCase> cases{
      {"0", "null"},
      {"-0", "minus null"},
      {"-5", "minus fuenf"},
      {"1.234", "eintausend zweihundertvierunddreissig"},
      {"1 000", "eintausend"},
      {"1\xC2\xA0" "000", "eintausend"},
      {"12 500", "zwoelftausend fuenfhundert"},
      {"1.234.567", "eine million zweihundertvierunddreissigtausend fuenfhundertsiebenundsechzig"},
      // A mark groups only before groups of exactly three digits, the same
      // mark throughout and after a first group of at most three: the rest
      // are decimals, versions or no number at all, never one integer built
      // from all their digits.
      {" 1.0.0.0 ", std::nullopt},
      {"1.5", std::nullopt},
      {"3.2.1", std::nullopt},
      {"1.23", std::nullopt},
      {"1.2345", std::nullopt},
      {"1234.567", std::nullopt},
      {"1.234 567", std::nullopt},
      {"9223372036854775807",
       "neun trillionen zweihundertdreiundzwanzig billiarden dreihundertzweiundsiebzig billionen sechsunddreissig "
       "milliarden achthundertvierundfuenfzig millionen siebenhundertfuenfundsiebzigtausend achthundertsieben"},
      {"9223372036854775808", std::nullopt},
      // The comma is the decimal mark.
      {"1,000", std::nullopt},
      {"+5", std::nullopt},
      // A mark before the first digit or after the last is the sentence's.
      {". 21", std::nullopt},
      {"21.", std::nullopt},
      {"5-", std::nullopt},
      {"--5", std::nullopt},
      {"5a", std::nullopt},
      {"-", std::nullopt},
      {". .", std::nullopt},
      {"", std::nullopt},
      {"\xE0\xA5\xA7\xE0\xA5\xA8", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(de::cardinal::parse(c.input), c.spoken) << c.input;
}
