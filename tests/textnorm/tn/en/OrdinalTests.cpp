/*
 * Checks ordinal::parse on numbers written with an English ordinal suffix. A suffix that fits the
 * number gives the ordinal reading, and one that does not is kept as letters after the number.
 * All-capital suffixes count, while mixed case, signs, bare numbers and values past int64 are
 * refused.
 */
#include "textnorm/src/tn/en/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace en = textnorm::tn::en;

TEST(OrdinalTagger, ReadsSuffixedNumbers) {
  const std::vector<TaggerCase> cases{
      {"2nd", "second"},
      {"13th", "thirteenth"},
      {"21st", "twenty first"},
      {"1,000th", "one thousandth"},
      {"0th", "zeroth"},
      {"111th", "one hundred eleventh"},
      {"13rd", "thirteen rd"},
      {"21th", "twenty one th"},
      {"112nd", "one one two nd"},
      // A text in capitals writes the suffix in capitals; mixed cases are no
      // suffix.
      {"21ST", "twenty first"},
      {"42ND", "forty second"},
      {"13TH", "thirteenth"},
      {"21St", std::nullopt},
      {"-1st", std::nullopt},
      {"12", std::nullopt},
      {"st", std::nullopt},
      {"9223372036854775808th", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(en::ordinal::parse(c.input), c.spoken) << c.input;
}
