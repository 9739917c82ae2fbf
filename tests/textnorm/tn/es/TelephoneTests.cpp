#include "textnorm/src/tn/es/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace es = textnorm::tn::es;

TEST(SpanishTelephoneTagger, SpeaksTheWritersDigitGroups) {
  const std::vector<TaggerCase> cases{
      {"(91) 123-4567", "nueve uno, uno dos tres, cuatro cinco seis siete"},
      {"+34 (91) 123-4567", "mas tres cuatro, nueve uno, uno dos tres, cuatro cinco seis siete"},
      {"612-345-678", "seis uno dos, tres cuatro cinco, seis siete ocho"},
      // Spaces between groups of three group a count's thousands.
      {"612 345 678", std::nullopt},
      {"912 34 56 78", "nueve uno dos, tres cuatro, cinco seis, siete ocho"},
      {"1234567", std::nullopt},
      // A count grouped in thousands, a span of years, marks around digits.
      {"912.345.678", std::nullopt},
      {"1883-1931", std::nullopt},
      {"(1883-1931)", std::nullopt},
      {". (1883-1931)", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(es::telephone::parse(c.input), c.spoken) << c.input;
}
