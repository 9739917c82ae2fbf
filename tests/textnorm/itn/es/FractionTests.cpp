/*
 * Checks the Spanish fraction tagger: a count and a denominator word, including compound -avos
 * forms, become n/d, a whole number joined by y makes a mixed number, and un medio or una cuarta
 * alone stays as words.
 */
#include "textnorm/src/itn/es/Taggers.h"
#include "tests/textnorm/itn/en/ItnCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace fraction = textnorm::itn::es::fraction;

TEST(ItnEsFraction, WritesFractionsAndMixedNumbers) {
  const std::vector<ItnCase> cases{
      {"tres cuartos", "3/4"},
      {"un dieciseisavo", "1/16"},
      {"dos treintaiunavos", "2/31"},
      {"cinco cientodosavos", "5/102"},
      {"tres cuarentiunavos", "3/41"},
      {"dos y tres cuartos", "2 3/4"},
      {"treinta y cinco octavos", "30 5/8"},
      {"menos un medio", "-1/2"},
      {"un medio", "un medio"},
      {"una cuarta", "una cuarta"},
      {"cuartos", std::nullopt},
      {"dos cientoceroavos", std::nullopt},
      {"dos gatos", std::nullopt},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(fraction::parse(c.spoken), c.written) << c.spoken;
}
