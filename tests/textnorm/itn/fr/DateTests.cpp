/*
 * Checks the French date tagger: a day from 1 to 31, a month and an optional year become digits,
 * premier is written 1ᵉʳ and the month lower-cased, while an article, a missing day or a trailing
 * word gives nothing.
 */
#include "textnorm/src/itn/fr/Taggers.h"
#include "tests/textnorm/itn/en/ItnCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace date = textnorm::itn::fr::date;

TEST(ItnFrDate, WritesDayMonthAndYear) {
  const std::vector<ItnCase> cases{
      {"premier janvier deux mille vingt-quatre", "1ᵉʳ janvier 2024"},
      {"première semaine", std::nullopt},
      {"premier mai", "1ᵉʳ mai"},
      {"quatorze juillet mille sept cent quatre-vingt-neuf", "14 juillet 1789"},
      {"vingt-cinq décembre", "25 décembre"},
      {"Trente et un Août", "31 août"},
      {"deux février", "2 février"},
      {"le quinze mai", std::nullopt},
      {"janvier deux mille", std::nullopt},
      {"trois juin bonjour", std::nullopt},
      // No day outside 1 to 31 is written.
      {"quarante mars", std::nullopt},
      {"trente-deux mai deux mille", std::nullopt},
      {"trente et un mai", "31 mai"},
      {"mars", std::nullopt},
      {"", std::nullopt},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(date::parse(c.spoken), c.written) << c.spoken;
}
