/*
 * Checks the Spanish address tagger: spelled letters, digits and names join without spaces, with
 * arroba, punto, barra and dos puntos written as their marks, while ejemplo punto com, only words
 * and a dot, gives nothing.
 */
#include "textnorm/src/itn/es/Taggers.h"
#include "tests/textnorm/itn/en/ItnCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace electronic = textnorm::itn::es::electronic;

TEST(ItnEsElectronic, JoinsSpelledAddresses) {
  const std::vector<ItnCase> cases{
      {"equis arroba zeta", "x@z"},
      {"uno punto dos punto tres", "1.2.3"},
      {"doble ve doble ve doble ve punto ejemplo punto ese", "www.ejemplo.s"},
      {"uno dos tres barra cuatro barra cinco", "123/4/5"},
      {"i griega arroba zeta", "y@z"},
      {"hache te te pe dos puntos barra barra web punto es", "http://web.es"},
      {"ana arroba correo punto es", "ana@correo.es"},
      {"ejemplo punto com", std::nullopt},
      {"dos puntos", std::nullopt},
      {"punto barra", std::nullopt},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(electronic::parse(c.spoken), c.written) << c.spoken;
}
