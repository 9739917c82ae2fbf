/*
 * Checks that the Chinese decimal tagger reads the point as dian, the fraction digits one by one
 * and an optional trailing scale word. A comma mark, an integer or a bare scale word gives no
 * reading.
 */
#include "textnorm/src/tn/zh/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace zh = textnorm::tn::zh;

TEST(ChineseDecimalTagger, ReadsTheMarkTheDigitsAndTheScaleWord) {
  const std::vector<TaggerCase> cases{
      {"3.14", "san dian yi si"},
      {"2.5yi", "er dian wu yi"},
      {"2.5 wan", "er dian wu wan"},
      {"-0.5", "fu ling dian wu"},
      {"1,5", std::nullopt},
      {"12", std::nullopt},
      {"yi", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(zh::decimal::parse(c.input), c.spoken) << c.input;
}
