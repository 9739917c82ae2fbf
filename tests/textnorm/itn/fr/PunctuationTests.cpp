/*
 * Checks that the French punctuation reader maps a whole mark name, in any case and with or
 * without its apostrophe, to its symbol. An article, a plural or empty input gives nothing.
 */
#include "textnorm/src/itn/fr/Taggers.h"
#include "tests/textnorm/itn/en/ItnCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace punctuation = textnorm::itn::fr::punctuation;

TEST(ItnFrPunctuation, WritesMarksForWholeNames) {
  const std::vector<ItnCase> cases{
      {"point virgule", ";"},       {"Point d'Exclamation", "!"}, {"point dinterrogation", "?"},
      {"trait d'union", "-"},       {"guillemet ouvrant", "«"},   {"parenthèse fermante", ")"},
      {"accolade ouvrante", "{"},   {"point", "."},               {"arobase", "@"},
      {"Égal", "="},                {"astérisque", "*"},          {"slash", "/"},
      {"le point", std::nullopt},   {"points", std::nullopt},     {"", std::nullopt},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(punctuation::parse(c.spoken), c.written) << c.spoken;
}
