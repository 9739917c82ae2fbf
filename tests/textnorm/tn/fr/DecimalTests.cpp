/*
 * Checks that the French decimal tagger reads a comma as "virgule" and a lone point as "point",
 * spells the digits after the mark and keeps a scale word.
 */
#include "textnorm/src/tn/fr/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace fr = textnorm::tn::fr;

TEST(FrenchDecimalTagger, ReadsTheMarkTheDigitsAndTheScaleWord) {
  // Groups of three after a point or a blank are thousands and left to the cardinal; mixed or
  // repeated commas and a trailing comma are refused, and a leading comma gets "zero".
  const std::vector<TaggerCase> cases{
      {"3,14", "trois virgule un quatre"},
      {"-0,5", "moins zero virgule cinq"},
      {"2,5 millions", "deux virgule cinq millions"},
      {"2,5 milliards", "deux virgule cinq milliards"},
      {",5", "zero virgule cinq"},
      // A point that groups no thousands is "point": a decimal or a version.
      {"3.5", "trois point cinq"},
      {"2.35", "deux point trois cinq"},
      {"10.15.7", "dix point quinze point sept"},
      {"1 234,5", "mille deux cent trente-quatre virgule cinq"},
      {"12.500", std::nullopt},
      {"12 500", std::nullopt},
      {"12", std::nullopt},
      {"1,5,3", std::nullopt},
      {"1,5.3", std::nullopt},
      {"5,", std::nullopt},
      {"million", std::nullopt},
  };
  // A failing case prints its input through the streamed message.
  for (const TaggerCase& c : cases) EXPECT_EQ(fr::decimal::parse(c.input), c.spoken) << c.input;
}
