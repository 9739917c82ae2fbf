/*
 * Checks the Japanese decimal tagger. A point or a comma marks the decimal, and the digits after
 * it are read one by one after ten. A minus reads mainasu and a scale word may follow. Whole
 * numbers or two marks give std::nullopt.
 */
#include "textnorm/src/tn/ja/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace ja = textnorm::tn::ja;

TEST(JapaneseDecimalTagger, ReadsTheMarkTheDigitsAndTheScaleWord) {
  const std::vector<TaggerCase> cases{
      {"1.5 man", "ichi ten go man"},
      {"1,5", "ichi ten go"},
      {"-2.05", "mainasu ni ten zero go"},
      {"3.5oku", "san ten go oku"},
      {"1,5.3", std::nullopt},
      {"12", std::nullopt},
      {"man", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(ja::decimal::parse(c.input), c.spoken) << c.input;
}
