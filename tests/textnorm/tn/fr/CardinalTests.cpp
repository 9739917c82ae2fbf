#include "textnorm/src/tn/fr/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace fr = textnorm::tn::fr;

TEST(FrenchCardinalTagger, ReadsPlainIntegersAndThousandsInGroupsOfThree) {
  const std::vector<TaggerCase> cases{
      {"1 234 567", "un million deux cent trente-quatre mille cinq cent soixante-sept"},
      {"1.000", "mille"},
      {"12.500", "douze mille cinq cents"},
      // A comma groups no thousands in French, and a point or a space only
      // before groups of three digits.
      {"1,000", std::nullopt},
      {"1 2,3.4", std::nullopt},
      {"2.35", std::nullopt},
      {"12 50", std::nullopt},
      {"1\xC2\xA0" "000", "mille"},
      {"-42", "moins quarante-deux"},
      {"-0", "moins zero"},
      {"200", "deux cents"},
      {"12a", std::nullopt},
      {"-", std::nullopt},
      {",", std::nullopt},
      {"+5", std::nullopt},
      // A mark before the first digit or after the last is the sentence's.
      {", 21", std::nullopt},
      {"21,", std::nullopt},
      {"--5", std::nullopt},
      {"1\xE2\x80\x89" "000", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(fr::cardinal::parse(c.input), c.spoken) << c.input;
}
