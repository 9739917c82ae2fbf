#include "textnorm/src/tn/es/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace es = textnorm::tn::es;

TEST(SpanishCardinalTagger, ReadsPlainIntegersAndThousandsInGroupsOfThree) {
  const std::vector<TaggerCase> cases{
      {"0", "cero"},
      {"-0", "menos cero"},
      {"2.500", "dos mil quinientos"},
      {"1 000", "mil"},
      {"1.000.000", "un millon"},
      // A comma groups no thousands in Spanish, and a point or a space only
      // before groups of three digits: the rest is a decimal or a version.
      {"1,000", std::nullopt},
      // Two commas or more can only group thousands.
      {"1,000,000", "un millon"},
      {"1,000,00", std::nullopt},
      {"1,5", std::nullopt},
      {"1.5", std::nullopt},
      {"10.15.7", std::nullopt},
      {"12.5000", std::nullopt},
      {"1234.567", std::nullopt},
      {"1.000 000", std::nullopt},
      {"-21", "menos veintiuno"},
      {"9223372036854775808", std::nullopt},
      {"+5", std::nullopt},
      // A mark before the first digit or after the last is the sentence's.
      {", 21", std::nullopt},
      {"21,", std::nullopt},
      {"5-", std::nullopt},
      {"5a", std::nullopt},
      {",.", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(es::cardinal::parse(c.input), c.spoken) << c.input;
}
