#include "textnorm/src/tn/zh/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace zh = textnorm::tn::zh;

TEST(ChineseCardinalTagger, ReadsIntegersGroupedInThousands) {
  const std::vector<TaggerCase> cases{
      {"0", "ling"},
      {"-0", "fu ling"},
      {"12345", "yi wan er qian san bai si shi wu"},
      {"1,000", "yi qian"},
      {"1 000", "yi qian"},
      // Marks that group no thousands leave the digits to other readers.
      {"1,5", std::nullopt},
      {"1,2,3", std::nullopt},
      {"1.000", std::nullopt},
      {"-3", "fu san"},
      {"+5", std::nullopt},
      // A mark before the first digit or after the last is the sentence's.
      {", 21", std::nullopt},
      {"21,", std::nullopt},
      {"5-", std::nullopt},
      {"\xEF\xBC\x91", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(zh::cardinal::parse(c.input), c.spoken) << c.input;
}
