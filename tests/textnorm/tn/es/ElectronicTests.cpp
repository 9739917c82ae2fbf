/*
 * Checks that the Spanish electronic tagger spells email and web addresses letter by letter with
 * named marks, and refuses a bare domain.
 */
#include "textnorm/src/tn/es/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace es = textnorm::tn::es;

TEST(SpanishElectronicTagger, SpellsEmailAndWebAddresses) {
  // Underscore, hyphen, colon and slashes each get their own spoken name, and digits are spoken as
  // words.
  const std::vector<TaggerCase> cases{
      {"ana_2@correo.es", "a n a guion bajo dos arroba c o r r e o punto e s"},
      {"http://a-b.es/c", "h t t p dos puntos barra barra a guion b punto e s barra c"},
      {"correo.es", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(es::electronic::parse(c.input), c.spoken) << c.input;
}
