/*
 * Tests the English decimal tagger, which writes a spoken "point" number in digits and keeps one
 * trailing scale word, in its typed case, after the number.
 */
#include "textnorm/src/itn/en/Taggers.h"
#include "tests/textnorm/itn/en/ItnCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace decimal = textnorm::itn::en::decimal;

TEST(ItnDecimalTagger, WritesPointsAndScaledNumbers) {
  // The words after "point" are read as groups, so "one point twenty" is 1.20 and keeps its zero,
  // and "point five" writes ".5". A scale word needs a plain number before it. A hundred after the
  // point, or more words after the scale, is refused.
  const std::vector<ItnCase> cases{
      {"one point five", "1.5"},
      {"two point five million", "2.5 million"},
      {"one point five million", "1.5 million"},
      {"five million", "5 million"},
      {"fourteen million eight hundred thousand", std::nullopt},
      {"two thousand", "2 thousand"},
      {"one hundred thousand", "100 thousand"},
      {"Five Million", "5 Million"},
      {"five MILLION", "5 MILLION"},
      {"three trillion", "3 trillion"},
      {"four billion", "4 billion"},
      {"point five", ".5"},
      {"minus point five", "-.5"},
      {"zero point five", "0.5"},
      {"three point one four", "3.14"},
      {"one point twenty five", "1.25"},
      {"one point twenty", "1.20"},
      {"point fifteen", ".15"},
      {"point five million", ".5 million"},
      {"minus point five million", "-.5 million"},
      {"one point five hundred", std::nullopt},
      {"one point oh five", "1.05"},
      {"negative one point five", "-1.5"},
      {"  Three Point One  ", "3.1"},
      {"million", std::nullopt},
      {"point", std::nullopt},
      {"one point", std::nullopt},
      {"one point x", std::nullopt},
      {"hello million", std::nullopt},
      {"twelve", std::nullopt},
      {"", std::nullopt},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(decimal::parse(c.spoken), c.written) << c.spoken;
}
