/*
 * Checks the Spanish date tagger: a day, de, a month and an optional article, weekday or year
 * become digits, siglo takes a lower-case Roman numeral, and antes de cristo is written a. c.
 */
#include "textnorm/src/itn/es/Taggers.h"
#include "tests/textnorm/itn/en/ItnCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace date = textnorm::itn::es::date;

TEST(ItnEsDate, WritesDatesCenturiesAndYearsBeforeChrist) {
  const std::vector<ItnCase> cases{
      {"cinco de mayo de dos mil veinte", "5 de mayo de 2020"},
      {"primero de enero de dos mil", "1 de enero de 2000"},
      {"el cinco de mayo", "el 5 de mayo"},
      {"lunes cinco de mayo", "lunes 5 de mayo"},
      {"primero de mayo", "1 de mayo"},
      {"el lunes cinco de mayo", std::nullopt},
      {"Siglo veintiuno", "siglo xxi"},
      {"siglo tres mil novecientos noventa y nueve", "siglo mmmcmxcix"},
      {"siglo cuatro mil", std::nullopt},
      {"quinientos antes de cristo", "500 a. c."},
      {"cinco de mayo de foo", std::nullopt},
      {"mayo", std::nullopt},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(date::parse(c.spoken), c.written) << c.spoken;
}

// A day outside 1 to 31 voids the whole date. parse_day alone still reads any cardinal, such as
// 40, and reads primer as 1.
TEST(ItnEsDate, WritesNoDayOutsideOneToThirtyOne) {
  const std::vector<ItnCase> cases{
      {"treinta y dos de mayo", std::nullopt},
      {"cero de mayo", std::nullopt},
      {"cuarenta de enero de dos mil", std::nullopt},
      {"treinta y uno de diciembre", "31 de diciembre"},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(date::parse(c.spoken), c.written) << c.spoken;
  EXPECT_EQ(date::parse_day("primer"), 1);
  EXPECT_EQ(date::parse_day("cuarenta"), 40);
}
