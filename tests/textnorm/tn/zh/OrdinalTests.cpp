/*
 * Checks that the Chinese ordinal tagger reads the three-byte prefix, optionally followed by a
 * space, or an English suffix as di plus the cardinal. Zero, a bare prefix and a plain number are
 * rejected.
 */
#include "textnorm/src/tn/zh/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace zh = textnorm::tn::zh;

TEST(ChineseOrdinalTagger, ReadsThePrefixOrAnEnglishSuffix) {
  const std::vector<TaggerCase> cases{
      {"\xE7\xAC\xAC" "3", "di san"},
      {"\xE7\xAC\xAC" " 3", "di san"},
      {"3rd", "di san"},
      {"\xE7\xAC\xAC" "10", "di shi"},
      {"\xE7\xAC\xAC", std::nullopt},
      {"\xE7\xAC\xAC" "0", std::nullopt},
      // A prefixed text that fails is not tried as a suffixed one.
      {"\xE7\xAC\xAC" "3rd", std::nullopt},
      {"0th", std::nullopt},
      {"3", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(zh::ordinal::parse(c.input), c.spoken) << c.input;
}
