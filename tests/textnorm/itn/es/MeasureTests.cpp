/*
 * Checks the Spanish measure tagger: a cardinal, decimal, fraction or mixed number followed by a
 * unit name becomes the number, a space and the unit symbol, and y medio before or after the unit
 * adds 1/2.
 */
#include "textnorm/src/itn/es/Taggers.h"
#include "tests/textnorm/itn/en/ItnCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace measure = textnorm::itn::es::measure;

TEST(ItnEsMeasure, WritesQuantitiesWithTheirUnit) {
  const std::vector<ItnCase> cases{
      {"dos kilómetros", "2 km"},
      {"menos cinco grados", "-5 °"},
      {"cinco grados celsius", "5 ° C"},
      {"diez por ciento", "10 %"},
      {"cien kilómetros por hora", "100 kph"},
      {"un kilo", "1 kg"},
      {"cinco mililitros", "5 ml"},
      {"metros", std::nullopt},
      {"muchos metros", std::nullopt},
      {"dos coma cinco litros", "2,5 l"},
      {"tres cuartos de litro", "3/4 l"},
      {"un medio de litro", "un medio l"},
      {"menos dos coma cinco grados", "-2,5 °"},
      {"dos kilómetros y medio", "2 1/2 km"},
      {"dos y medio kilómetros", "2 1/2 km"},
      {"tres horas y media", "3 1/2 h"},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(measure::parse(c.spoken), c.written) << c.spoken;
}

// The same parse writes sums and differences spoken with es igual a. por is not taken as times, so
// the product gives nothing.
TEST(ItnEsMeasure, WritesSpokenEquations) {
  const std::vector<ItnCase> cases{
      {"dos más tres es igual a cinco", "2 + 3 = 5"},
      {"cinco menos dos es igual a tres", "5 - 2 = 3"},
      {"dos por tres es igual a seis", std::nullopt},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(measure::parse(c.spoken), c.written) << c.spoken;
}
