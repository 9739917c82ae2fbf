/*
 * Checks the Spanish punctuation tagger: only a whole mark name, trimmed and case-folded, maps to
 * its sign, and guion without the accent gives nothing.
 */
#include "textnorm/src/itn/es/Taggers.h"
#include "tests/textnorm/itn/en/ItnCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace punctuation = textnorm::itn::es::punctuation;

TEST(ItnEsPunctuation, WritesTheMarkOfAWholeName) {
  const std::vector<ItnCase> cases{
      {"Punto y coma", ";"},
      {"signo de interrogación", "?"},
      {" guión ", "-"},
      {"punto y aparte", std::nullopt},
      {"guion", std::nullopt},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(punctuation::parse(c.spoken), c.written) << c.spoken;
}
