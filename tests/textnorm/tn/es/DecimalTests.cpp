#include "textnorm/src/tn/es/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace es = textnorm::tn::es;

TEST(SpanishDecimalTagger, ReadsTheMarkTheDigitsAndTheScaleWord) {
  const std::vector<TaggerCase> cases{
      {"3.14", "tres coma uno cuatro"},
      {"3,14", "tres coma uno cuatro"},
      {"2,5 mil millones", "dos coma cinco mil millones"},
      {"0.5 millones", "cero coma cinco millones"},
      {"-1.5", "menos uno coma cinco"},
      {"1.5 mil", "uno coma cinco mil"},
      {"1.000.000", std::nullopt},
      {"1.234,5", std::nullopt},
      {"12", std::nullopt},
      {"mil", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(es::decimal::parse(c.input), c.spoken) << c.input;
}
