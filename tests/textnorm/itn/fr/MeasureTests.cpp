/*
 * Checks French measure reading. parse needs a number followed by a known unit. It writes the
 * value in digits, with thousands split by a blank and a comma for decimals, then a blank and the
 * unit symbol. "par", or a second unit with no "par", forms a rate. A unit with no number, an
 * unknown word or an unknown rate gives nothing.
 */
#include "textnorm/src/itn/fr/Taggers.h"
#include "tests/textnorm/itn/en/ItnCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace measure = textnorm::itn::fr::measure;

TEST(ItnFrMeasure, WritesQuantitiesWithUnitSymbols) {
  const std::vector<ItnCase> cases{
      {"dix par mètre carré", "10 /m²"},
      {"trois par minute", "3 /min"},
      {"cent kilomètres par heure", "100 km/h"},
      {"cinquante kilomètres par heure", "50 km/h"},
      {"cinquante kilomètres heure", "50 km/h"},
      {"cinq mètres par seconde", "5 m/s"},
      {"trois mètres carrés", "3 m²"},
      {"deux centimètres cubes", "2 cm³"},
      {"deux virgule cinq kilomètres", "2,5 km"},
      {"mille mètres", "1 000 m"},
      {"deux mille mètres", "2 000 m"},
      {"cinquante pourcent", "50 %"},
      {"deux gigaoctets", "2 Go"},
      {"un kilowatt", "1 kW"},
      {"zéro degré", "0 °"},
      {"moins cinq degrés", "-5 °"},
      {"vingt degrés celsius", "20 °C"},
      {"moins dix degrés celsius", "-10 °C"},
      {"Trois Kilogrammes", "3 kg"},
      {"dix kilomètres par litre", std::nullopt},
      {"kilomètres", std::nullopt},
      {"bonjour mètres", std::nullopt},
      {"cinq pommes", std::nullopt},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(measure::parse(c.spoken), c.written) << c.spoken;
}

TEST(ItnFrMeasure, ReadsNumberValues) {
  EXPECT_EQ(measure::parse_number_value("zéro"), "0");
  EXPECT_EQ(measure::parse_number_value("deux virgule cinq"), "2,5");
  // Thousands take a blank separator, so douze mille, 12000, is written "12 000".
  EXPECT_EQ(measure::parse_number_value("douze mille"), "12 000");
  // Empty input gives nothing rather than an empty string.
  EXPECT_EQ(measure::parse_number_value(""), std::nullopt);
}
