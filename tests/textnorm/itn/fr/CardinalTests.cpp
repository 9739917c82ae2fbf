/*
 * Checks the French cardinal reader and tagger. words_to_number sums or multiplies lower-case
 * number words, spaced or hyphenated and including septante and nonante, while parse writes digits
 * only for a span forming one compound.
 */
#include "textnorm/src/itn/fr/Taggers.h"
#include "tests/textnorm/itn/en/ItnCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace cardinal = textnorm::itn::fr::cardinal;

// Examples: deux vingt is 40 but cinq vingt is 25, and deux mille trois mille is 5000. zero, zéro,
// capitals and mil read as nothing.
TEST(ItnFrCardinal, ReadsNumberWordsLeniently) {
  const std::vector<std::pair<std::string, std::optional<long long>>> cases{
      {"vingt-deux", 22},
      {"vingt et un", 21},
      {"vingt-et-un", 21},
      {"soixante dix", 70},
      {"soixante et onze", 71},
      {"quatre-vingt-dix-sept", 97},
      {"quatre vingt dix", 90},
      {"trois vingts", 60},
      {"deux vingt", 40},
      {"cinq vingt", 25},
      {"dix-neuf cent quatre-vingt-quatre", 1984},
      {"deux mille trois mille", 5000},
      {"mille", 1000},
      {"un million deux cent mille", 1200000},
      {"deux cents", 200},
      {"septante", 70},
      {"huitante", 80},
      {"octante", 80},
      {"nonante", 90},
      {"zero", std::nullopt},
      {"zero zero", std::nullopt},
      {"zéro", std::nullopt},
      {"Vingt", std::nullopt},
      {"mil", std::nullopt},
      {"et", std::nullopt},
      {"", std::nullopt},
      {"  ", std::nullopt},
  };
  for (const auto& [text, value] : cases) {
    const std::optional<textnorm::int128::Value> got = cardinal::words_to_number(text);
    if (value) {
      ASSERT_TRUE(got.has_value()) << text;
      EXPECT_EQ(static_cast<long long>(*got), *value) << text;
    } else {
      EXPECT_FALSE(got.has_value()) << text;
    }
  }
}

// parse takes a compound in French order, spaced or hyphenated, such as quatre vingt dix neuf for
// 99. It rejects two numbers side by side, quatre vingts un, the lone digits deux to neuf, and
// zéro. The unaccented zero stays as typed.
TEST(ItnFrCardinal, TagsCardinals) {
  const std::vector<ItnCase> cases{
      {"vingt et un", "21"},
      {"vingt-et-un", "21"},
      {"trente et un", "31"},
      {"soixante-dix", "70"},
      {"soixante-dix-sept", "77"},
      {"quatre-vingts", "80"},
      {"quatre-vingt-dix-neuf", "99"},
      {"septante", "70"},
      {"octante", "80"},
      {"nonante", "90"},
      {"cent", "100"},
      {"deux cents", "200"},
      {"cent un", "101"},
      {"mille", "1000"},
      {"deux mille vingt-quatre", "2024"},
      {"un million deux cent mille", "1200000"},
      {"mille neuf cent quatre-vingt-quatre", "1984"},
      {"dix", "10"},
      {" Seize ", "16"},
      {"deux", std::nullopt},
      {"une", std::nullopt},
      {"neuf", std::nullopt},
      {"zero", "zero"},
      {"zéro", std::nullopt},
      {"moins cinq", "-5"},
      {"moins deux cents", "-200"},
      {"moins vingt-deux", "-22"},
      {"moins vingt deux", "-22"},
      {"moins zero", std::nullopt},
      {"vingt deux", "22"},
      {"vingt-deux", "22"},
      {"soixante dix", "70"},
      {"soixante dix sept", "77"},
      {"soixante quinze", "75"},
      {"quatre vingt", "80"},
      {"quatre vingts", "80"},
      {"quatre vingt un", "81"},
      {"quatre vingt dix", "90"},
      {"quatre vingt dix neuf", "99"},
      {"quatre-vingt dix", "90"},
      {"dix sept", "17"},
      {"nonante neuf", "99"},
      // Two numbers side by side are no compound.
      {"deux trois", std::nullopt},
      {"vingt trente", std::nullopt},
      {"vingt dix", std::nullopt},
      {"trente quinze", std::nullopt},
      {"dix deux", std::nullopt},
      {"quatre vingts un", std::nullopt},
      {"vingt deux trois", std::nullopt},
      {"cinq vingt", std::nullopt},
      {"deux mil", std::nullopt},
      {"cent pommes", std::nullopt},
      {"bonjour", std::nullopt},
      {"", std::nullopt},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(cardinal::parse(c.spoken), c.written) << c.spoken;
}

// Chains of scale words past 128 bits read as nothing, never as a wrapped
// value; "mille" adds its thousands, "cent" multiplies.
TEST(ItnFrCardinal, GivesNothingPastOneHundredTwentySevenBits) {
  // Each mille adds its thousands: 2000 plus 3000.
  EXPECT_EQ(cardinal::parse("deux mille trois mille"), "5000");
  std::string hundreds = "cent";
  // Nineteen cent multiply to 10^38, still below 2^127, which is about 1.7 × 10^38. A twentieth
  // cent passes that limit and gives nothing.
  for (int i = 0; i < 18; ++i) hundreds += " cent";  // 100^19 = 10^38
  EXPECT_EQ(cardinal::parse(hundreds), "1" + std::string(38, '0'));
  EXPECT_EQ(cardinal::words_to_number(hundreds + " cent"), std::nullopt);
  // A small word after the chain is added, giving 10^38 + 2.
  EXPECT_EQ(cardinal::parse(hundreds + " deux"), "1" + std::string(37, '0') + "2");
  // Four cent give 10^8, and trillions scales that by 10^18 to 10^26. The same scale on 10^38
  // passes the limit.
  EXPECT_EQ(cardinal::words_to_number("cent cent cent cent trillions"), textnorm::int128::Value{100'000'000} *
                                                                        1'000'000'000'000'000'000);
  EXPECT_EQ(cardinal::words_to_number(hundreds + " trillions"), std::nullopt);
  EXPECT_EQ(cardinal::words_to_number(hundreds + " mille"), std::nullopt);
}
