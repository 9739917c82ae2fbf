/*
 * Checks the Spanish decimal tagger and its helpers: coma writes a comma and punto a dot, the
 * fraction is read digit by digit or as one number, and a scale word such as millones stays a word
 * after the number.
 */
#include "textnorm/src/itn/es/Taggers.h"
#include "tests/textnorm/itn/en/ItnCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace decimal = textnorm::itn::es::decimal;

// A bare integer is written only with a scale word after it. mil after a fraction, a lone scale
// word and a plain dos mil give nothing.
TEST(ItnEsDecimal, WritesDecimalsAndScaleAmounts) {
  const std::vector<ItnCase> cases{
      {"tres coma catorce", "3,14"},
      {"tres coma uno cuatro", "3,14"},
      {"cero coma cinco", "0,5"},
      {"menos dos coma cinco", "-2,5"},
      {"dos punto cinco", "2.5"},
      {"punto cinco", ".5"},
      {"dos coma cinco millones", "2,5 millones"},
      {"uno coma cero cero cinco", "1,005"},
      {"dos coma ciento veinticinco", "2,125"},
      {"dos coma treinta y cuatro", "2,34"},
      {"dos millones", "2 millones"},
      {"mil millones", "1000 millones"},
      {"doscientos mil millones", "200000 millones"},
      {"cero millones", "0 millones"},
      {"menos tres billones", "-3 billones"},
      {"dos mil cuatrillones", "2000 cuatrillones"},
      {"dos coma cinco cuatrillones", "2,5 cuatrillones"},
      {"dos coma cinco mil", std::nullopt},
      {"millones", std::nullopt},
      {"dos mil", std::nullopt},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(decimal::parse(c.spoken), c.written) << c.spoken;
}

// parse_decimal_part keeps leading zeros, so cero cero cinco is 005. It joins parts as text rather
// than adding them: ciento cero gives 100 then 0, that is 1000. extract_scale_suffix trims the
// text and splits off a final scale word, and leaves nothing there when there is none.
TEST(ItnEsDecimal, ReadsDecimalPartsAndScaleSuffixes) {
  EXPECT_EQ(decimal::parse_decimal_part("uno cuatro"), "14");
  EXPECT_EQ(decimal::parse_decimal_part("catorce"), "14");
  EXPECT_EQ(decimal::parse_decimal_part("cero cero cinco"), "005");
  EXPECT_EQ(decimal::parse_decimal_part("treinta y cuatro"), "34");
  EXPECT_EQ(decimal::parse_decimal_part("ciento veinticinco"), "125");
  EXPECT_EQ(decimal::parse_decimal_part("ciento cero"), "1000");
  EXPECT_EQ(decimal::parse_decimal_part(""), std::nullopt);
  EXPECT_EQ(decimal::extract_scale_suffix(" cinco cuatrillones "),
            (std::pair<std::string, std::optional<std::string>>{"cinco", "cuatrillones"}));
  EXPECT_EQ(decimal::extract_scale_suffix("millón"),
            (std::pair<std::string, std::optional<std::string>>{"", "millón"}));
  EXPECT_EQ(decimal::extract_scale_suffix(" cinco "),
            (std::pair<std::string, std::optional<std::string>>{"cinco", std::nullopt}));
  EXPECT_EQ(decimal::try_parse_unit("cero"), std::nullopt);
  EXPECT_EQ(decimal::try_parse_single("veintiuna"), std::nullopt);
}
