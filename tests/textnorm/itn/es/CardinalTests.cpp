/*
 * Checks the Spanish cardinal reader and tagger. words_to_number turns lower-case words into a
 * 128-bit value or nothing, while parse decides whether a whole span is written as digits and
 * keeps lone small words such as cinco or uno as typed.
 */
#include "textnorm/src/itn/es/Taggers.h"
#include "tests/textnorm/itn/en/ItnCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace cardinal = textnorm::itn::es::cardinal;

// The reader is lenient. Adjacent numbers add, so cinco cinco is 10, a trailing y is dropped, and
// a lone scale word counts as one of it. Two zeros, a capital or the unaccented dieciseis give
// nothing. The feminine una is taken after hundreds, as in 801, but not after mil ochocientos.
TEST(ItnEsCardinal, ReadsNumberWordsLeniently) {
  const std::vector<std::pair<std::string, std::optional<long long>>> cases{
      {"dos mil trescientos cuarenta y cinco", 2345},
      {"un millón doscientos mil", 1200000},
      {"dos mil trescientos millones", 2300000000},
      {"dos mil millones", 2000000000},
      {"cien mil millones", 100000000000},
      {"mil", 1000},
      {"millones", 1000000},
      {"cinco cinco", 10},
      {"veinte treinta", 50},
      {"treinta y", 30},
      {"cero", 0},
      {"cero cero", std::nullopt},
      {"cero y cero", std::nullopt},
      {"cero cinco", 5},
      {"y", std::nullopt},
      {"dieciseis", std::nullopt},
      {"Dos", std::nullopt},
      {"", std::nullopt},
      // A feminine one agrees with the hundreds before it or is the article
      // of the noun after the number.
      {"ochocientas una", 801},
      {"ciento una", 101},
      {"veintiocho mil ochocientos una", std::nullopt},
      {"doscientos veintiuna", std::nullopt},
      {"doscientos uno", 201},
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

// parse writes digits only for a clear number. Lone digit words stay as words, and four tens side
// by side are rejected. Each end of entre X y Y is written: the span splits at its first y, so
// cinco y cuarenta gives 45.
TEST(ItnEsCardinal, TagsCardinals) {
  const std::vector<ItnCase> cases{
      {"Dos Mil", "2000"},
      {" veintitrés ", "23"},
      {"cinco", "cinco"},
      {"uno", "uno"},
      {"una", "una"},
      {"cero", "cero"},
      {"un", "un"},
      {"veintiún", "21"},
      {"veintiuno", "21"},
      {"dieciseis", std::nullopt},
      {"cien", "100"},
      {"ciento", "100"},
      {"ciento uno", "101"},
      {"quinientas", "500"},
      {"mil millones", "1000000000"},
      {"mil billones", "1000000000000000"},
      {"mil trillones", "1" + std::string(21, '0')},
      {"un cuatrillón", "1" + std::string(24, '0')},
      {"seis cinco cuatro", std::nullopt},
      {"veinte treinta cuarenta", "90"},
      {"veinte treinta cuarenta cincuenta", std::nullopt},
      {"cien veinte treinta cuarenta", "190"},
      {"noventa y uno veinte treinta y tres cuarenta", std::nullopt},
      {"menos cinco", "-5"},
      {"menos", std::nullopt},
      {"entre cinco y diez", "entre 5 y 10"},
      {"entre treinta y cinco y cuarenta", "entre 30 y 45"},
      {"entre cinco", std::nullopt},
      {", veinte", ", 20"},
      {", cinco", ", cinco"},
      {", dos tres", ", 5"},
      {"treinta y", "30"},
      {"y", std::nullopt},
      {"", std::nullopt},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(cardinal::parse(c.spoken), c.written) << c.spoken;
}

// word_to_digit reads only the lower-case words for 0 to 9, with un and una as 1.
// contains_heavy_structure needs a scale word standing on its own, not mil glued into another
// word.
TEST(ItnEsCardinal, ReadsDigitWordsAndHeavyStructure) {
  EXPECT_EQ(cardinal::word_to_digit("cero"), 0);
  EXPECT_EQ(cardinal::word_to_digit("un"), 1);
  EXPECT_EQ(cardinal::word_to_digit("una"), 1);
  EXPECT_EQ(cardinal::word_to_digit("nueve"), 9);
  EXPECT_EQ(cardinal::word_to_digit("diez"), std::nullopt);
  EXPECT_EQ(cardinal::word_to_digit("Dos"), std::nullopt);
  EXPECT_TRUE(cardinal::contains_heavy_structure("dos mil"));
  EXPECT_FALSE(cardinal::contains_heavy_structure("veinte treinta y"));
  EXPECT_FALSE(cardinal::contains_heavy_structure("dosmil"));
}

// Twelve mil after un give 10^36, which fits below 2^127. One more mil, or cuatrillones on top,
// passes that limit and must give nothing, not a wrapped value.
TEST(ItnEsCardinal, GivesNothingPastOneHundredTwentySevenBits) {
  std::string thousands = "un";
  for (int i = 0; i < 12; ++i) thousands += " mil";  // 10^36
  EXPECT_EQ(cardinal::parse(thousands), "1" + std::string(36, '0'));
  EXPECT_EQ(cardinal::parse(thousands + " mil"), std::nullopt);
  EXPECT_EQ(cardinal::parse(thousands + " cuatrillones"), std::nullopt);
}
