/*
 * Checks that the French title reader writes a whole title word, trimmed and in any case, as its
 * superscript abbreviation. A title with a name, "docteurs", or empty input gives nothing.
 */
#include "textnorm/src/itn/fr/Taggers.h"
#include "tests/textnorm/itn/en/ItnCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace whitelist = textnorm::itn::fr::whitelist;

TEST(ItnFrWhitelist, WritesTitlesAsAWhole) {
  const std::vector<ItnCase> cases{
      {"Madame", "Mᵐᵉ"},          {" monsieur ", "M."},      {"messieurs", "MM."},
      {"mesdames", "Mᵐᵉˢ"},       {"mademoiselle", "Mˡˡᵉ"},  {"mademoiselles", "Mˡˡᵉˢ"},
      {"docteur", "Dʳ"},          {"docteures", "Dʳᵉˢ"},     {"docteurs", std::nullopt},
      {"madame dupont", std::nullopt}, {"", std::nullopt},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(whitelist::parse(c.spoken), c.written) << c.spoken;
}
