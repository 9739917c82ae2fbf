/*
 * Checks the French ordinal tagger on a number followed by a written ending. The endings er, re,
 * ere, e, nd, nde, eme and ieme are accepted in lower case only. Zero, a sign, a missing number or
 * ending, upper case and non-ASCII endings give std::nullopt.
 */
#include "textnorm/src/tn/fr/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace fr = textnorm::tn::fr;

TEST(FrenchOrdinalTagger, SuffixesAndTheOrdinalEndings) {
  // The ending picks only gender and the premier or second forms. Other numbers add ieme to the
  // cardinal, as in cinquieme, neuvieme and onzieme.
  const std::vector<TaggerCase> cases{
      {"1er", "premier"},
      {"1re", "premiere"},
      {"1ere", "premiere"},
      {"1e", "premier"},
      {"2nd", "second"},
      {"2nde", "seconde"},
      {"2e", "deuxieme"},
      {"2eme", "deuxieme"},
      {"4e", "quatrieme"},
      {"5e", "cinquieme"},
      {"9e", "neuvieme"},
      {"11e", "onzieme"},
      {"21e", "vingt et unieme"},
      {"25eme", "vingt-cinquieme"},
      {"3ieme", "troisieme"},
      {"80e", "quatre-vingtsieme"},
      {"1000e", "millieme"},
      {"e", std::nullopt},
      {"0e", std::nullopt},
      {"1\xC3\xA8re", std::nullopt},
      {"1\xE1\xB5\x89", std::nullopt},
      {"1", std::nullopt},
      {"-1e", std::nullopt},
      {"1E", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(fr::ordinal::parse(c.input), c.spoken) << c.input;
}
