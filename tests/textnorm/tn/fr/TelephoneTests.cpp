#include "textnorm/src/tn/fr/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace fr = textnorm::tn::fr;

TEST(FrenchTelephoneTagger, SpeaksTheWritersDigitGroups) {
  const std::vector<TaggerCase> cases{
      {"01 23 45 67 89", "zero un, deux trois, quatre cinq, six sept, huit neuf"},
      {"+33 1 23 45 67 89", "plus trois trois, un, deux trois, quatre cinq, six sept, huit neuf"},
      {"+ 33 1 23 45 67 89", "plus trois trois, un, deux trois, quatre cinq, six sept, huit neuf"},
      {"(01) 23 45 67", "zero un, deux trois, quatre cinq, six sept"},
      // Without a plus sign, a bracket or a leading 0, two groups are no
      // telephone number; a mark after the last digit is the sentence's.
      {"123 4567", std::nullopt},
      {"2020-2021", std::nullopt},
      {"1802-1885", std::nullopt},
      {"(1924-1993", std::nullopt},
      {"12 34 56 78", "un deux, trois quatre, cinq six, sept huit"},
      {"01 23 45 67 89.", std::nullopt},
      {"123 456", std::nullopt},
      // A "+" inside the digits.
      {"01+23 45 67 89", std::nullopt},
      {"01 23 45 67 89 x", std::nullopt},
      {"01/23/45/67/89", std::nullopt},
      {"0123456789", std::nullopt},
      {"+33123456789", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(fr::telephone::parse(c.input), c.spoken) << c.input;
}
