/*
 * Checks that email and web addresses are spelled letter by letter, with colon, slash, at and dot
 * read as words. A bare domain with no scheme or @ gives std::nullopt.
 */
#include "textnorm/src/tn/hi/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace hi = textnorm::tn::hi;

TEST(HindiElectronicTagger, SpellsEmailAndWebAddresses) {
  const std::vector<TaggerCase> cases{
      {"https://abc.in", "h t t p s colon slash slash a b c dot i n"},
      {"ravi@abc.in", "r a v i at a b c dot i n"},
      {"abc.in", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(hi::electronic::parse(c.input), c.spoken) << c.input;
}
