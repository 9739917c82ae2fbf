/*
 * Checks the Hindi decimal tagger. Only a point marks the decimal, and the digits after it are
 * said one by one after dashmlav. A minus reads rhin, and a scale word may follow with or without
 * a space.
 */
#include "textnorm/src/tn/hi/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace hi = textnorm::tn::hi;

TEST(HindiDecimalTagger, ReadsTheMarkTheDigitsAndTheScaleWord) {
  const std::vector<TaggerCase> cases{
      {"2.5 lakh", "do dashmlav paanch lakh"},
      {"0.75", "shunya dashmlav saat paanch"},
      {"-3.5", "rhin teen dashmlav paanch"},
      {"1.5crore", "ek dashmlav paanch crore"},
      {"2,5", std::nullopt},
      {"1,000.5", std::nullopt},
      {"lakh", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(hi::decimal::parse(c.input), c.spoken) << c.input;
}
