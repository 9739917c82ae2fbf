#include "textnorm/src/tn/es/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace es = textnorm::tn::es;

TEST(SpanishDecimalTagger, ReadsTheMarkTheDigitsAndTheScaleWord) {
  const std::vector<TaggerCase> cases{
      // A comma is "coma", a point that groups no thousands "punto".
      {"3.14", "tres punto uno cuatro"},
      {"3,14", "tres coma uno cuatro"},
      {"2,5 mil millones", "dos coma cinco mil millones"},
      {"0.5 millones", "cero punto cinco millones"},
      {"-1.5", "menos uno punto cinco"},
      {"1.5 mil", "uno punto cinco mil"},
      {"2.0", "dos punto cero"},
      {"1.234,5", "mil doscientos treinta y cuatro coma cinco"},
      {"12,500", "doce coma cinco cero cero"},
      // Several points are a version, each number said whole.
      {"10.15.7", "diez punto quince punto siete"},
      {"1.05.2", "uno punto cero cinco punto dos"},
      {"1.234.5", "uno punto doscientos treinta y cuatro punto cinco"},
      // Thousands in groups of three are the cardinal's.
      {"12.500", std::nullopt},
      {"1.000.000", std::nullopt},
      {"1,2,3", std::nullopt},
      {"2.", std::nullopt},
      {"12", std::nullopt},
      {"mil", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(es::decimal::parse(c.input), c.spoken) << c.input;
}
