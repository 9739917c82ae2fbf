#include "textnorm/src/tn/hi/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace hi = textnorm::tn::hi;

TEST(HindiCardinalTagger, ReadsIntegersGroupedInThousandsOrTheIndianWay) {
  const std::vector<TaggerCase> cases{
      {"2,50,000", "do lakh pachaas hazaar"},
      {"-7", "rhin saat"},
      {"-0", "rhin shunya"},
      {"1,234,567", "baarah lakh chautees hazaar paanch sau sarsath"},
      {"1 000", "ek hazaar"},
      // A point is a decimal mark; spaces group thousands only ("5 10 100"
      // are three counts).
      {"1.000", std::nullopt},
      {"1 00 00 000", std::nullopt},
      {"5 10 100", std::nullopt},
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
