/*
 * Checks the Spanish whitelist: only the first whole-word phrase becomes its abbreviation, the
 * rest is lower-cased with punctuation kept, and señores gives nothing.
 */
#include "textnorm/src/itn/es/Taggers.h"
#include "tests/textnorm/itn/en/ItnCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace whitelist = textnorm::itn::es::whitelist;

TEST(ItnEsWhitelist, ReplacesTheFirstWholePhrase) {
  const std::vector<ItnCase> cases{
      {"señor", "Sr."},
      {"el Señor García", "el Sr. garcía"},
      {"la señorita y el señor", "la Srta. y el señor"},
      {"señores", std::nullopt},
      {"estados unidos", "EE. UU."},
      {"usted, por favor", "Ud., por favor"},
      {"ustedes.", "Uds.."},
      {"", std::nullopt},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(whitelist::parse(c.spoken), c.written) << c.spoken;
}
