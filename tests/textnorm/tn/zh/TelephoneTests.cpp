/*
 * Checks that the Chinese telephone tagger speaks each written digit group, joined by commas with
 * a plus read as jia, and rejects the short 01-2345.
 */
#include "textnorm/src/tn/zh/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace zh = textnorm::tn::zh;

TEST(ChineseTelephoneTagger, SpeaksTheWritersDigitGroups) {
  const std::vector<TaggerCase> cases{
      {"010-12345678", "ling yi ling, yi er san si wu liu qi ba"},
      {"+86 10 1234 5678", "jia ba liu, yi ling, yi er san si, wu liu qi ba"},
      {"01-2345", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(zh::telephone::parse(c.input), c.spoken) << c.input;
}
