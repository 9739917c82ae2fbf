#include "textnorm/src/tn/de/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace de = textnorm::tn::de;

TEST(GermanTelephoneTagger, SpeaksTheWritersDigitGroups) {
  const std::vector<TaggerCase> cases{
      {"+49 89 1234567", "plus vier neun, acht neun, eins zwei drei vier fuenf sechs sieben"},
      {"030 -- 1234 567", "null drei null, eins zwei drei vier, fuenf sechs sieben"},
      {"+ 49 (89) 1234567", "plus vier neun, acht neun, eins zwei drei vier fuenf sechs sieben"},
      {"  (0)89-1234567 ", "null, acht neun, eins zwei drei vier fuenf sechs sieben"},
      {"1234567", std::nullopt},
      // Three groups that group no count in thousands.
      {"123 4567 89", "eins zwei drei, vier fuenf sechs sieben, acht neun"},
      // Digits that show no telephone number: no country code, no area code
      // in brackets, no trunk zero; a "+" inside the digits.
      {"1914-1918", std::nullopt},
      {"0049+89 123456", std::nullopt},
      // Marks around the digits are no part of them.
      {"(1883-1931)", std::nullopt},
      {". (030) 1234567", std::nullopt},
      {"030 1234567.", std::nullopt},
      // Digits between full stops alone are a grouped number, a date or a
      // version in German.
      {"12.34.56.78", std::nullopt},
      {"12.05.1990", std::nullopt},
      {"1.234.567", std::nullopt},
      {"+491234567", std::nullopt},
      {"123 456", std::nullopt},
      {"123/456/789", std::nullopt},
      {"123 456\t7", std::nullopt},
      {"123 4567 x", std::nullopt},
      {"123\xC2\xA0" "4567", std::nullopt},
      {"", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(de::telephone::parse(c.input), c.spoken) << c.input;
}

TEST(GermanTelephoneTagger, SplitsAtSeparatorRunsAndSkipsOtherCharacters) {
  using Groups = std::vector<std::string>;
  EXPECT_EQ(de::telephone::split_phone_groups("01.23 45-67"), (Groups{"01", "23", "45", "67"}));
  EXPECT_EQ(de::telephone::split_phone_groups("+33"), (Groups{"33"}));
  EXPECT_EQ(de::telephone::split_phone_groups("((030)) -- 12+34"), (Groups{"030", "1234"}));
  EXPECT_EQ(de::telephone::split_phone_groups(" - "), Groups{});
  EXPECT_EQ(de::telephone::spell_digit_group("0x9"), "null neun");
  EXPECT_EQ(de::telephone::spell_digit_group(""), "");
}
