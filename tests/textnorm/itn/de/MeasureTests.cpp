/*
 * Tests the German measure tagger. It writes a number phrase followed by a lowercase abbreviated
 * unit, turns "pro" into a slash, and turns quadrat or kubik into a power sign. The quantity may
 * be a cardinal, decimal, fraction or a count with a scale, as parse_number_value shows on its
 * own. A unit hidden inside a longer word ("parameter"), an unknown unit ("grad"), a bare
 * "hundert" or a missing number gives nothing.
 */
#include "textnorm/src/itn/de/Taggers.h"
#include "tests/textnorm/itn/en/ItnCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace measure = textnorm::itn::de::measure;

TEST(ItnDeMeasure, WritesQuantitiesWithTheirUnit) {
  const std::vector<ItnCase> cases{
      {"fünf kilometer", "5 km"},
      {"minus zwei komma fünf kilometer", "-2,5 km"},
      {"drei viertel liter", "3/4 l"},
      {"null meter", "0 m"},
      {"fünfzig kilometer pro stunde", "50 km/h"},
      {"zehn meter pro sekunde", "10 m/s"},
      {"hundert kilometer pro stunde", std::nullopt},
      {"zwanzig quadrat meter", "20 m²"},
      {"fünf pro stunde", "5 /h"},
      {"drei pro kubik meter", "3 /m³"},
      {"zwei millionen tonnen", "2 millionen t"},
      {"zehn parameter", std::nullopt},
      {"fünf grad", std::nullopt},
      {"Zwölf Kilowattstunden", "12 kwh"},
      {"drei fuß", "3 ft"},
      {"meter", std::nullopt},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(measure::parse(c.spoken), c.written) << c.spoken;
}

TEST(ItnDeMeasure, ReadsNumberPhrases) {
  EXPECT_EQ(measure::parse_number_value("drei viertel"), "3/4");
  EXPECT_EQ(measure::parse_number_value("eins komma fünf"), "1,5");
  EXPECT_EQ(measure::parse_number_value("zwei millionen"), "2 millionen");
  // Here "null" becomes "0", while cardinal::parse keeps it as a word.
  EXPECT_EQ(measure::parse_number_value("null"), "0");
  EXPECT_EQ(measure::parse_number_value(""), std::nullopt);
  EXPECT_EQ(measure::parse_number_value("para"), std::nullopt);
}
