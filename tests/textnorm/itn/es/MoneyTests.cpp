/*
 * Checks the Spanish money tagger: an amount and a currency name become the symbol then the
 * number, a scale word stays a word, and cents, spoken with con, with y, with a subunit name or
 * bare, follow a comma as two digits.
 */
#include "textnorm/src/itn/es/Taggers.h"
#include "tests/textnorm/itn/en/ItnCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace money = textnorm::itn::es::money;

// A subunit alone gives a zero whole part, so cinco centavos is $0,05. Two amounts joined by y are
// each written.
TEST(ItnEsMoney, WritesAmountsWithTheirSymbol) {
  const std::vector<ItnCase> cases{
      {"euros", std::nullopt},
      {"cinco euros", "€5"},
      {"cinco dólares estadounidenses", "US$5"},
      {"dos pesos", "$2"},
      {"veinte pesos mexicanos", "Mex$20"},
      {"tres quetzales", "q3"},
      {"mil millones de euros", "€1000 millones"},
      {"dos millones de euros", "€2 millones"},
      {"dos punto cinco millones de dólares", "$2.5 millones"},
      {"dos mil euros", "€2000"},
      {"dos mil quinientos pesos", "$2500"},
      {"cuatrocientos euros", "€400"},
      {"quinientos euros", "€500"},
      {"un euro", "€1"},
      {"cinco euros con cinco céntimos", "€5,05"},
      {"cinco euros con cincuenta céntimos", "€5,50"},
      {"cinco dólares y diez centavos", "$5,10"},
      {"cinco euros con cincuenta", "€5,50"},
      {"cinco dólares americanos veinte centavos", "US$5,20"},
      {"cinco euros cincuenta", "€5,50"},
      {"cinco centavos", "$0,05"},
      {"un céntimo", "€0,01"},
      {"cincuenta céntimos", "€0,50"},
      {"cinco chones", "₩0,05"},
      {"cinco euros y diez euros", "€5 y €10"},
      {"muchos euros", std::nullopt},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(money::parse(c.spoken), c.written) << c.spoken;
}

// Cents must be below 100 to fit two digits. ciento cinco gives nothing in every position, and
// through parse_subunit_only too.
TEST(ItnEsMoney, NeverWritesCentsOfOneHundredOrMoreAfterTheComma) {
  const std::vector<ItnCase> cases{
      {"ciento cinco centavos", std::nullopt},
      {"cinco euros con ciento cinco céntimos", std::nullopt},
      {"cinco euros ciento cinco", std::nullopt},
      {"cinco euros con noventa y nueve", "€5,99"},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(money::parse(c.spoken), c.written) << c.spoken;
  EXPECT_EQ(money::parse_subunit_only("ciento cinco chones"), std::nullopt);
}
