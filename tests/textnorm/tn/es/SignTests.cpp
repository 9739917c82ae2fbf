#include "textnorm/src/tn/es/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace es = textnorm::tn::es;

// "No." and its other spellings are "numero" only before a number; the word
// "No" is never a sign, with or without a number after it.
TEST(SpanishSignTagger, NumberSignsAreReadOnlyBeforeANumber) {
  const std::vector<TaggerCase> cases{
      {"No. 5", "numero cinco"},
      {"N\u00BA 12", "numero doce"},
      {"n.\u00BA 3", "numero tres"},
      {"N.o 4", "numero cuatro"},
      {"\u00A7 3", "parrafo tres"},
      {"No", std::nullopt},
      {"No.", std::nullopt},
      {"No 5", std::nullopt},
      {"No. hay", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(es::sign::parse(c.input), c.spoken) << c.input;
  EXPECT_EQ(es::whitelist::parse("No"), std::nullopt);
  EXPECT_EQ(es::whitelist::parse("No."), std::nullopt);
}
