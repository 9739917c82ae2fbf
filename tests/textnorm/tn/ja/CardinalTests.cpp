/*
 * Checks the Japanese cardinal tagger. Digits may be grouped in threes with a comma or a space. A
 * point, or a comma before anything but three digits, is rejected. A minus reads mainasu, and the
 * words follow the man and oku scales up to the int64_t maximum.
 */
#include "textnorm/src/tn/ja/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace ja = textnorm::tn::ja;

TEST(JapaneseCardinalTagger, ReadsIntegersGroupedInThousands) {
  // Some readings change sound: 300 is sanbyaku and 800 is happyaku, while 3000 is sanzen.
  const std::vector<TaggerCase> cases{
      {"0", "zero"},
      {"-0", "mainasu zero"},
      {"12345", "ichi man ni sen sanbyaku yon juu go"},
      {"1,000", "sen"},
      {"1 000", "sen"},
      // A point is a decimal mark, a comma before other than three digits
      // no group.
      {"1.000", std::nullopt},
      {"1,5", std::nullopt},
      {"9223372036854775807",
       "kyuu hyaku ni juu ni kei sanzen sanbyaku nana juu ni man sanbyaku roku juu hachi oku "
       "go sen yon hyaku nana juu nana man go sen happyaku nana"},
      {"\xEF\xBC\x91", std::nullopt},
      {"5a", std::nullopt},
      {"--5", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(ja::cardinal::parse(c.input), c.spoken) << c.input;
}
