#include "textnorm/src/tn/hi/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace hi = textnorm::tn::hi;

TEST(HindiCardinalTagger, ReadsIntegersWithAnySeparator) {
  const std::vector<TaggerCase> cases{
      {"2,50,000", "do lakh pachaas hazaar"},
      {"-7", "rhin saat"},
      {"-0", "rhin shunya"},
      {"1.000", "ek hazaar"},
      {"1 00 00 000", "ek crore"},
      {"\xE0\xA5\xA7\xE0\xA5\xA8", std::nullopt},
      {"\xEF\xBC\x91\xEF\xBC\x92", std::nullopt},
      {"+5", std::nullopt},
      // A mark before the first digit or after the last is the sentence's.
      {", 21", std::nullopt},
      {"21,", std::nullopt},
      {"9223372036854775808", std::nullopt},
      {"", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(hi::cardinal::parse(c.input), c.spoken) << c.input;
}
