/*
 * Checks the English decimal reader. It covers a point with digits on both sides or only after it,
 * a number followed by a scale word or capital letter, and a version of several point-joined
 * numbers. It returns nullopt for plain integers and other shapes.
 */
#include "textnorm/src/tn/en/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace en = textnorm::tn::en;

// In "101.25" the whole part is read as a count and each fraction digit singly. A version reads
// each part whole, keeping leading zeros ("1.02.3" gives "zero two"). A lower-case "k" is refused
// while "K" and "T" are kept as letters. Comma groups must be threes after a first group of one to
// three digits. An explicit plus sign and a whole part of 9223372036854775808 are refused.
TEST(DecimalTagger, ReadsPointsAndScales) {
  const std::vector<TaggerCase> cases{
      {"0.5", "zero point five"},
      {"3.14", "three point one four"},
      {"-0.5", "minus zero point five"},
      {"101.25", "one hundred one point two five"},
      {".5", "point five"},
      {"-.5", "minus point five"},
      {"1.5 million", "one point five million"},
      {"5 million", "five million"},
      {"5million", "five million"},
      {"3 thousand", "three thousand"},
      {"-2.75 billion", "minus two point seven five billion"},
      {"2.5 K", "two point five K"},
      {"7 T", "seven T"},
      {"2 quadrillion", "two quadrillion"},
      {"5.", std::nullopt},
      // Numbers joined by several points, each read whole (a version).
      {"1.2.3", "one point two point three"},
      {"3.2.1", "three point two point one"},
      {"10.15.7", "ten point fifteen point seven"},
      {"1.02.3", "one point zero two point three"},
      {"1.2.3.4.5", "one point two point three point four point five"},
      {"1..2", std::nullopt},
      {"1.2.", std::nullopt},
      {"1.2.a", std::nullopt},
      {"12", std::nullopt},
      {"million", std::nullopt},
      {"7 k", std::nullopt},
      // Thousands grouped by commas in threes, read as one number.
      {"1,000.5", "one thousand point five"},
      {"1,237.987", "one thousand two hundred thirty seven point nine eight seven"},
      {"12,345,678.5", "twelve million three hundred forty five thousand six hundred seventy eight point five"},
      {"1,23.5", std::nullopt},
      {"1234,567.5", std::nullopt},
      {",123.5", std::nullopt},
      {"+1.5", std::nullopt},
      {"9223372036854775808.5", std::nullopt},
      {"", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(en::decimal::parse(c.input), c.spoken) << c.input;
}
