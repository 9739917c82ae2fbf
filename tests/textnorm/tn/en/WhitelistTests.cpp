#include "textnorm/src/tn/en/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace en = textnorm::tn::en;

TEST(WhitelistTagger, ReplacesExactKeysAndMergesInitials) {
  const std::vector<TaggerCase> cases{
      {"Dr.", "doctor"},
      {"Dr", "doctor"},
      {"Prof.", "professor"},
      {"tv", "TV"},
      {"401(k)", "four oh one k"},
      {"approx.", "approximately"},
      {"U.S.A.", "USA"},
      {"U.S", "US"},
      {"J. R. R.", "JRR"},
      {"A.B", "AB"},
      {"dr.", std::nullopt},
      {"DR.", std::nullopt},
      {"Dr. Smith", std::nullopt},
      {"A.", std::nullopt},
      {"A.1.", std::nullopt},
      {"u.s.", std::nullopt},
      {"Ph.D.", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(en::whitelist::parse(c.input), c.spoken) << c.input;
}
