/*
 * Tests German cardinal reading. Both compound splitters must cut a run-together number word into
 * the same parts. words_to_number gives a value or nothing, and parse writes digits for a whole
 * phrase or declines. Words below ten, such as "drei" or "null", come back from parse spelled out
 * and lowercased rather than as digits. A bare scale word such as "hundert" or "tausend" has no
 * value, and results past 127 bits are refused.
 */
#include "textnorm/src/itn/de/Taggers.h"
#include "tests/textnorm/itn/en/ItnCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace cardinal = textnorm::itn::de::cardinal;

TEST(ItnDeCardinal, SplitsCompoundsWhereTheirPartsOverlap) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"dreihundertvierundzwanzigtausend", "drei hundert vier und zwanzig tausend"},
      {"einundzwanzig", "ein und zwanzig"},
      {"sechzehn", "sechzehn"},
      {"sechzig", "sechzig"},
      {"sechshundert", "sechs hundert"},
      {"siebzigtausend", "siebzig tausend"},
      {"einemillion", "eine million"},
      {"zwei-und-zwanzig", "zwei und zwanzig"},
      {"dreihundertfoo", "dreihundertfoo"},
      {"hundert  tausend", "hundert tausend"},
  };
  // For each row, the internal and public splitters must agree. An unknown tail such as "foo"
  // leaves the word whole, and hyphens or doubled spaces come out as single spaces.
  for (const auto& [text, parts] : cases) {
    EXPECT_EQ(cardinal::decompose_compound(text), parts) << text;
    EXPECT_EQ(cardinal::decompose_compound_public(text), parts) << text;
  }
}

TEST(ItnDeCardinal, EvaluatesNumberWords) {
  const std::vector<std::pair<std::string, std::optional<long long>>> cases{
      {"dreihundertvierundzwanzigtausend", 324000},
      {"einundzwanzig", 21},
      {"eine million", 1000000},
      {"hundertundeins", 101},
      {"tausendeins", 1001},
      {"einhundert", 100},
      {"zwei millionen dreihunderttausend", 2300000},
      {"einundzwanzig zwei", 23},
      {"null", std::nullopt},
      {"nullnull", std::nullopt},
      {"hundert", std::nullopt},
      {"tausend", std::nullopt},
      {"und zwanzig", std::nullopt},
      {"Drei", std::nullopt},
      {"", std::nullopt},
  };
  // ASSERT ends the test before an empty optional is dereferenced. "einundzwanzig zwei" reads as
  // 21 + 2 = 23, so adjacent parts are added.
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

TEST(ItnDeCardinal, TagsCardinals) {
  const std::vector<ItnCase> cases{
      {"dreihundertvierundzwanzigtausend", "324000"},
      {"zweitausendvierundzwanzig", "2024"},
      {"zwei millionen dreihunderttausend", "2300000"},
      {"eine million", "1000000"},
      {"hundertundeins", "101"},
      {"zwei-und-zwanzig", "22"},
      {"Drei", "drei"},
      {" drei ", "drei"},
      {"null", "null"},
      {"zehn", "10"},
      {"Zwölf", "12"},
      {"nullnull", std::nullopt},
      {"hundert", std::nullopt},
      {"tausend", std::nullopt},
      {"einhundert", "100"},
      {"minus drei hundert", "-300"},
      {"minus fünf", "-5"},
      {"drei minus zwei", std::nullopt},
      {"zwei drei", std::nullopt},
      {"null eins sieben", std::nullopt},
      {"einundzwanzig zwei", "23"},
      {"und zwanzig", std::nullopt},
      {"dreihundertfoo", std::nullopt},
      {"", std::nullopt},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(cardinal::parse(c.spoken), c.written) << c.spoken;
}

TEST(ItnDeCardinal, GivesNothingPastOneHundredTwentySevenBits) {
  std::string hundreds = "hundert";
  // Eighteen "hundert" multiply to 10^36, which still fits below 2^127 (about 1.7 × 10^38). One
  // more factor of 1000, 10^18 or 10^4 goes past that, and parse then gives nothing.
  for (int i = 1; i < 18; ++i) hundreds += " hundert";  // 10^36
  EXPECT_EQ(cardinal::parse(hundreds), "1" + std::string(36, '0'));
  EXPECT_EQ(cardinal::parse(hundreds + " tausend"), std::nullopt);
  EXPECT_EQ(cardinal::parse(hundreds + " trillionen"), std::nullopt);
  EXPECT_EQ(cardinal::parse(hundreds + " hundert hundert"), std::nullopt);
}
