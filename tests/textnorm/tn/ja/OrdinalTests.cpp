/*
 * Checks that the Japanese ordinal tagger reads a number after the three-byte prefix, or before an
 * English suffix, as dai plus its cardinal. Zero, a bare prefix or suffix, a space after the
 * prefix and a plain number give no reading.
 */
#include "textnorm/src/tn/ja/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace ja = textnorm::tn::ja;

TEST(JapaneseOrdinalTagger, ReadsThePrefixOrAnEnglishSuffix) {
  const std::vector<TaggerCase> cases{
      {"\xE7\xAC\xAC" "3", "dai san"},
      {"3rd", "dai san"},
      {"21st", "dai ni juu ichi"},
      {"\xE7\xAC\xAC" "10000", "dai ichi man"},
      {"\xE7\xAC\xAC", std::nullopt},
      {"\xE7\xAC\xAC" "0", std::nullopt},
      {"\xE7\xAC\xAC" " 3", std::nullopt},
      {"0th", std::nullopt},
      {"th", std::nullopt},
      {"3", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(ja::ordinal::parse(c.input), c.spoken) << c.input;
}
