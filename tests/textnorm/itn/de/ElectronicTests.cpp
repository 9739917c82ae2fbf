/*
 * Tests the German electronic tagger, which joins spoken letters, digits and named marks into one
 * address with no spaces. Single digits become figures, but "zehn" stays a word. A trailing mark
 * or a plural such as "punkte" gives nothing.
 */
#include "textnorm/src/itn/de/Taggers.h"
#include "tests/textnorm/itn/en/ItnCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace electronic = textnorm::itn::de::electronic;

TEST(ItnDeElectronic, JoinsSpokenAddresses) {
  const std::vector<ItnCase> cases{
      {"a doppelpunkt b", "a:b"},
      {"eins zwei doppelpunkt drei vier", "12:34"},
      {"zwei punkt drei punkt vier", "2.3.4"},
      {"x at y", "x@y"},
      {"max unterstrich muster at beispiel punkt de", "max_muster@beispiel.de"},
      {"h t t p s doppelpunkt slash slash web punkt de", "https://web.de"},
      {"a doppelpunkt", std::nullopt},
      {"zehn punkt fünf", "zehn.5"},
      {"drei punkte", std::nullopt},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(electronic::parse(c.spoken), c.written) << c.spoken;
}
