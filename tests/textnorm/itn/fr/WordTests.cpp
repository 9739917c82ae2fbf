/*
 * Checks that French spelled letters join into one uppercase word. "double vé" and "i grec" each
 * give one letter. At least two letters are needed, and any other word gives nothing.
 */
#include "textnorm/src/itn/fr/Taggers.h"
#include "tests/textnorm/itn/en/ItnCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace word = textnorm::itn::fr::word;

TEST(ItnFrWord, JoinsSpelledLetters) {
  const std::vector<ItnCase> cases{
      {"a", std::nullopt},
      {"bé a esse", "BAS"},
      {"a bé cé", "ABC"},
      {"double vé e bé", "WEB"},
      {"i grec a", "YA"},
      {"i i", "II"},
      {"zède o o", "ZOO"},
      {"Ji Ka Ku", "JKQ"},
      {"bé a bonjour", std::nullopt},
      {"a double", std::nullopt},
      {"a grec", std::nullopt},
      {"", std::nullopt},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(word::parse(c.spoken), c.written) << c.spoken;
}
