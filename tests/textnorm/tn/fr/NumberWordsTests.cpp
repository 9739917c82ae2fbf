/*
 * Checks fr::number_to_words against spelled French values and tests its helpers directly.
 * unsigned_to_words gives an empty string for zero. chunk_to_words spells one group, with a flag
 * that decides whether cents takes its plural s. spell_digits names each ASCII digit and skips any
 * other character.
 */
#include "textnorm/src/tn/fr/NumberWords.h"
#include "tests/textnorm/tn/NumberWordsChecks.h"

#include <gtest/gtest.h>

#include <vector>

namespace fr = textnorm::tn::fr;

TEST(FrenchNumberWords, SpellsValuesOfEveryMagnitude) {
  // The cases cover the spellings that change form: et un from twenty to sixty, soixante-dix and
  // quatre-vingts built on twenty, and where the plural s on cents and quatre-vingts is kept or
  // dropped. They also include the lowest 64-bit value, whose magnitude does not fit in int64_t.
  const std::vector<std::pair<std::int64_t, std::string>> cases{
      {0, "zero"},
      {1, "un"},
      {17, "dix-sept"},
      {21, "vingt et un"},
      {22, "vingt-deux"},
      {61, "soixante et un"},
      {70, "soixante-dix"},
      {71, "soixante et onze"},
      {77, "soixante-dix-sept"},
      {80, "quatre-vingts"},
      {81, "quatre-vingt-un"},
      {91, "quatre-vingt-onze"},
      {99, "quatre-vingt-dix-neuf"},
      {100, "cent"},
      {101, "cent un"},
      {180, "cent quatre-vingts"},
      {200, "deux cents"},
      {201, "deux cent un"},
      {280, "deux cent quatre-vingts"},
      {1000, "mille"},
      {1200, "mille deux cents"},
      {80000, "quatre-vingts mille"},
      {200000, "deux cent mille"},
      {1000000, "un million"},
      {2000000, "deux millions"},
      {300000000000, "trois cent milliards"},
      {1000000000, "un milliard"},
      {-1, "moins un"},
      {std::numeric_limits<std::int64_t>::min(),
       "moins neuf trillions deux cent vingt-trois billiards trois cent soixante-douze billions trente-six "
       "milliards huit cent cinquante-quatre millions sept cent soixante-quinze mille huit cent huit"},
  };
  for (const auto& [value, words] : cases) EXPECT_EQ(fr::number_to_words(value), words) << value;
  EXPECT_EQ(fr::unsigned_to_words(0), "");
  // The second argument alone decides whether the s is written on the same group of three hundred.
  EXPECT_EQ(fr::chunk_to_words(300, true), "trois cents");
  EXPECT_EQ(fr::chunk_to_words(300, false), "trois cent");
  // A zero group spells as nothing, so an empty group adds no word.
  EXPECT_EQ(fr::chunk_to_words(0, true), "");
}

TEST(FrenchNumberWords, EveryValueHasLowerCaseWords) { expect_words_for_every_value(fr::number_to_words); }

TEST(FrenchNumberWords, SpellsAsciiDigitsOnly) {
  // The comma is skipped, not spoken: only the digits 3, 1 and 4 give words.
  EXPECT_EQ(fr::spell_digits("3,14"), "trois un quatre");
  expect_one_word_per_digit(fr::spell_digits, "zero un deux trois quatre cinq six sept huit neuf");
}
