/*
 * Checks the Spanish ordinal tagger: ordinal words are summed to digits and take the masculine,
 * feminine or short-form mark of the last word, while lone primero, segundo or tercera stays as
 * typed.
 */
#include "textnorm/src/itn/es/Taggers.h"
#include "tests/textnorm/itn/en/ItnCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace ordinal = textnorm::itn::es::ordinal;

TEST(ItnEsOrdinal, WritesDigitsWithTheGenderOfTheLastWord) {
  const std::vector<ItnCase> cases{
      {"décimo", "10.\u00BA"},
      {"Décima", "10.\u00AA"},
      {"decimoprimer", "11.\u1D49\u02B3"},
      {"vigésimo primero", "21.\u00BA"},
      {"vigésima primera", "21.\u00AA"},
      {"vigésimo primer", "21.\u1D49\u02B3"},
      {"centésimo vigésimo quinto", "125.\u00BA"},
      {"primero", "primero"},
      {"tercera", "tercera"},
      {"(a) décimo", "(a) 10.\u00BA"},
      {"(a) primero", std::nullopt},
      {"vigésimo mil", std::nullopt},
      {"segundo", "segundo"},
      {"primero segundo", "3.\u00BA"},
      {"", std::nullopt},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(ordinal::parse(c.spoken), c.written) << c.spoken;
  // with_prefix joins a prefix such as (b) with one space, and returns the ordinal alone when
  // there is no prefix.
  EXPECT_EQ(ordinal::with_prefix(std::nullopt, "5.\u00BA"), "5.\u00BA");
  EXPECT_EQ(ordinal::with_prefix("(b)", "5.\u00BA"), "(b) 5.\u00BA");
}
