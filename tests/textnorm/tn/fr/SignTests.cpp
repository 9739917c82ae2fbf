#include "textnorm/src/tn/fr/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace fr = textnorm::tn::fr;

// "No" and "n°" are "numero" only before a number, apart from it: glued to
// digits the letters are a code.
TEST(FrenchSignTagger, NumberSignsAreReadOnlyBeforeANumber) {
  const std::vector<TaggerCase> cases{
      {"no 5", "numero cinq"},
      {"No. 12", "numero douze"},
      {"n\u00B0 7", "numero sept"},
      {"n\u00B07", "numero sept"},
      {"\u00A7 3", "paragraphe trois"},
      {"No5", std::nullopt},
      {"No cinq", std::nullopt},
      {"No", std::nullopt},
      {"no", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(fr::sign::parse(c.input), c.spoken) << c.input;
}
