/*
 * Checks the English word tagger: single letters followed by a one-word number join into one token
 * such as b2, and a number ending in a mark is written with the mark after a space.
 */
#include "textnorm/src/itn/en/Taggers.h"
#include "tests/textnorm/itn/en/ItnCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace word = textnorm::itn::en::word;

TEST(ItnWordTagger, JoinsLettersToANumberAndSetsAMarkApart) {
  const std::vector<ItnCase> cases{
      {"b two", "b2"},
      {"X Y three", "XY3"},
      {"b twenty one", std::nullopt},
      {"bb two", std::nullopt},
      {"b", std::nullopt},
      {"five.", "5 ."},
      {"twenty one.", "21 ."},
      {"twenty one?", "21 ?"},
      {"hello.", std::nullopt},
      {".", std::nullopt},
      {"", std::nullopt},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(word::parse(c.spoken), c.written) << c.spoken;
}
