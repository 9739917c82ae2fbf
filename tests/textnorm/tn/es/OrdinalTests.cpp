/*
 * Checks that the Spanish ordinal tagger reads a number with its suffix as an ordinal whose gender
 * comes from the suffix.
 */
#include "textnorm/src/tn/es/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace es = textnorm::tn::es;

TEST(SpanishOrdinalTagger, SuffixesGiveTheGender) {
  // A masculine or feminine suffix picks the ending, a plural suffix still gives a singular word,
  // and "er" gives the short form; 21 reads as "veintiuno" whichever suffix follows.
  const std::vector<TaggerCase> cases{
      {"1o", "primero"},
      {"1.a", "primera"},
      {"3.er", "tercer"},
      {"3er", "tercer"},
      {"1.er", "primer"},
      {"2as", "segunda"},
      {"2.as", "segunda"},
      {"2.os", "segundo"},
      {"4os", "cuarto"},
      {"7.o", "septimo"},
      {"20.o", "vigesimo"},
      {"13a", "decimotercera"},
      {"21.a", "veintiuno"},
      {"21o", "veintiuno"},
      {" 5o ", "quinto"},
      {"0o", std::nullopt},
      {"o", std::nullopt},
      {"1", std::nullopt},
      {"1\xC2\xBA", "primero"},
      {"1.\xC2\xBA", "primero"},
      {"2\xC2\xAA", "segunda"},
      {"\xC2\xBA", std::nullopt},
      {"1O", std::nullopt},
      {"1.A", std::nullopt},
      {"-1o", std::nullopt},
      {"1 0o", std::nullopt},
      {"99999999999999999999o", std::nullopt},
  };
  // Zero, a sign, capital suffixes, blanks inside and a count past 64 bits are all refused.
  for (const TaggerCase& c : cases) EXPECT_EQ(es::ordinal::parse(c.input), c.spoken) << c.input;
}
