#include "textnorm/src/tn/en/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace en = textnorm::tn::en;

TEST(MathTagger, ReadsIntegerEquations) {
  const std::vector<TaggerCase> cases{
      {"2+2=4", "two plus two equals four"},
      {"x * 3 = 12", "x times three equals twelve"},
      {"-5 + 3 = -2", "minus five plus three equals minus two"},
      {"3 = 3", "three equals three"},
      {"10/2=5", "ten divided by two equals five"},
      {"1+1", std::nullopt},
      {"2^3=8", std::nullopt},
      {"1.5=1.5", std::nullopt},
      {"99999999999999999999=1", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(en::math::parse(c.input), c.spoken) << c.input;
}
