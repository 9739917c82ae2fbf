/*
 * Tests the English punctuation tagger, which maps a whole spoken mark name to its symbol.
 */
#include "textnorm/src/itn/en/Taggers.h"
#include "tests/textnorm/itn/en/ItnCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace punctuation = textnorm::itn::en::punctuation;

TEST(ItnPunctuationTagger, WritesTheMarkOfAWholeName) {
  // Case and outer spaces are ignored, but a plural or a doubled inner space is no name.
  const std::vector<ItnCase> cases{
      {"exclamation point", "!"}, {"question mark", "?"}, {" Question Mark ", "?"}, {"back slash", "\\"},
      {"period", "."},           {"dot", "."},           {"double quote", "\""},   {"single quote", "'"},
      {"pipe", "|"},             {"slash", "/"},         {"ellipsis", "..."},      {"at sign", "@"},
      {"question marks", std::nullopt}, {"question  mark", std::nullopt},          {"", std::nullopt},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(punctuation::parse(c.spoken), c.written) << c.spoken;
}
