#include "textnorm/src/tn/en/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace en = textnorm::tn::en;

TEST(FractionTagger, ReadsSimpleAndMixedFractions) {
  const std::vector<TaggerCase> cases{
      {"1/2", "one half"},
      {"3/4", "three quarters"},
      {"2/3", "two thirds"},
      {"5/8", "five eighths"},
      {"1/10", "one tenth"},
      {"2/21", "two twenty firsts"},
      {"5/1", "five over one"},
      {"1/1", "one over one"},
      {"0/5", "zero fifths"},
      {"-1/2", "minus one half"},
      {"-1/8", "minus one eighth"},
      {"-3/4", "minus three quarters"},
      {"1/3rd", "one third"},
      {"1/2nd", "one half"},
      {"3 / 4", "three quarters"},
      {"1 1/2", "one and a half"},
      {"2 3/4", "two and three quarters"},
      {"2 1/4", "two and one quarter"},
      {"1/0", "one zeroth"},
      {"1/2 cup", std::nullopt},
      {"a/b", std::nullopt},
      {"12", std::nullopt},
      {"1/", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(en::fraction::parse(c.input), c.spoken) << c.input;
}
