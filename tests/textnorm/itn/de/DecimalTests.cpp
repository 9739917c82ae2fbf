/*
 * Tests the German decimal tagger. It puts a comma between the whole and fraction parts, with each
 * fraction digit spoken on its own, and supplies 0 when no whole part is said. A large scale word
 * after the number stays as a word. The tagger also writes a plain count before one scale word ("5
 * millionen"), but refuses "tausend" there, a minus on that plain form, or a second scale.
 */
#include "textnorm/src/itn/de/Taggers.h"
#include "tests/textnorm/itn/en/ItnCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace decimal = textnorm::itn::de::decimal;

TEST(ItnDeDecimal, WritesADecimalComma) {
  const std::vector<ItnCase> cases{
      {"drei komma eins vier", "3,14"},
      {"null komma fünf", "0,5"},
      {"komma fünf", "0,5"},
      {"Minus eins komma fünf", "-1,5"},
      {"drei komma vierzehn", std::nullopt},
      {"zwei komma fünf millionen", "2,5 millionen"},
      {"zwei komma fünf tausend", "2,5 tausend"},
      {"minus zwei komma fünf millionen", "-2,5 millionen"},
      {"drei komma", std::nullopt},
      {"foo komma fünf", std::nullopt},
  };
  // "drei komma vierzehn" gives nothing, because after the comma only single digit words are read.
  for (const ItnCase& c : cases) EXPECT_EQ(decimal::parse(c.spoken), c.written) << c.spoken;
}

TEST(ItnDeDecimal, WritesANumberBeforeALargeScaleWord) {
  const std::vector<ItnCase> cases{
      {"fünf millionen", "5 millionen"},
      {"eine million", "1 million"},
      {"drei milliarden", "3 milliarden"},
      {"zwei billiarden", "2 billiarden"},
      {"eine trillion", "1 trillion"},
      // A count that holds a scale of its own keeps no other after it.
      {"drei milliarden vier millionen", std::nullopt},
      {"drei billionen komma fünf milliarden", std::nullopt},
      {"fünf tausend", std::nullopt},
      {"minus fünf millionen", std::nullopt},
      {"millionen", std::nullopt},
      {"", std::nullopt},
  };
  // "minus fünf millionen" is refused, while "minus zwei komma fünf millionen" in the previous
  // test is written, so the sign is allowed only on the comma form.
  for (const ItnCase& c : cases) EXPECT_EQ(decimal::parse(c.spoken), c.written) << c.spoken;
}
