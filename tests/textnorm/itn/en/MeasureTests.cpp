/*
 * Tests the English measure tagger, which writes a spoken number and unit name as the number
 * followed by the unit symbol. It also tests the unit lookups: the table of unit phrases, and the
 * symbol lookup for a single unit name.
 */
#include "textnorm/src/itn/en/Taggers.h"
#include "tests/textnorm/itn/en/ItnCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace measure = textnorm::itn::en::measure;

TEST(ItnMeasureTagger, WritesQuantitiesWithUnitSymbols) {
  // Only "minus" gives a sign, so the "negative" row is refused. "square" or "cubic" before a
  // metric unit becomes a superscript, and before feet or miles a "sq" prefix. An unknown unit is
  // refused, and so is "five seconds", while "five hours" is written.
  const std::vector<ItnCase> cases{
      {"five kilograms", "5 kg"},
      {"Five Kilograms", "5 kg"},
      {"minus five degrees celsius", "-5 \u00B0C"},
      {"negative five degrees celsius", std::nullopt},
      {"two point five kilometers", "2.5 km"},
      {"point five liters", ".5 l"},
      {"sixty miles per hour", "60 mph"},
      {"minus sixty miles per hour", "-60 mph"},
      {"ten gigabits per second", "10 gbps"},
      {"five kilo watt hours", "5 kWh"},
      {"three megawatts", "3 mW"},
      {"ten square feet", "10 sq ft"},
      {"ten square miles", "10 sq mi"},
      {"ten square meters", "10 m\u00B2"},
      {"ten square blobs", std::nullopt},
      {"five cubic meters", "5 m\u00B3"},
      {"five kilograms force per square centimeter", "5 kgf/cm\u00B2"},
      {"five per square meter", "5 /m\u00B2"},
      {"five per cubic meter", "5 /m\u00B3"},
      {"sixty kilometers per hour", "60 km/h"},
      {"five meters per second", "5 m/s"},
      {"fifty percent", "50 %"},
      {"twenty percent", "20 %"},
      {"five hours", "5 h"},
      {"five seconds", std::nullopt},
      {"five micrometers", "5 \u03BCm"},
      {"five", std::nullopt},
      {"", std::nullopt},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(measure::parse(c.spoken), c.written) << c.spoken;
}

TEST(ItnMeasureTagger, LooksUpUnitNamesInTheTableThenTheFallbackList) {
  // The table holds 90 entries; the first pairs " kilo watt hours", leading space included, with
  // kWh.
  EXPECT_EQ(measure::get_unit_mappings().size(), 90u);
  EXPECT_EQ(measure::get_unit_mappings().front(), (std::pair<std::string, std::string>{" kilo watt hours", "kWh"}));
  // Singular names, spaced prefixes and the spelling "litre" all resolve, "mega siemen" to "ms";
  // an unknown name gives nothing.
  EXPECT_EQ(measure::get_unit_symbol("kilometer"), "km");
  EXPECT_EQ(measure::get_unit_symbol("watt hour"), "Wh");
  EXPECT_EQ(measure::get_unit_symbol("mega siemen"), "ms");
  EXPECT_EQ(measure::get_unit_symbol("litre"), "l");
  EXPECT_EQ(measure::get_unit_symbol("deci meters"), "dm");
  EXPECT_EQ(measure::get_unit_symbol("second"), "s");
  EXPECT_EQ(measure::get_unit_symbol("parsec"), std::nullopt);
}
