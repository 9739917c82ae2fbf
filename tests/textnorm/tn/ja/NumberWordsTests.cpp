/*
 * Checks the Japanese number speller on fixed values. It covers the sound changes at hundreds and
 * thousands, grouping by powers of 10^4 with man, oku and kei, and the int64 minimum. It then runs
 * the shared checks that every value gets lower-case words and that each ASCII digit gets one
 * word.
 */
#include "textnorm/src/tn/ja/NumberWords.h"
#include "tests/textnorm/tn/NumberWordsChecks.h"

#include <gtest/gtest.h>

#include <vector>

namespace ja = textnorm::tn::ja;

TEST(JapaneseNumberWords, SpellsValuesInGroupsOfFourDigits) {
  // Past 10^12, man nests under oku: 10^12 reads ichi man oku, and 1000500000000 is 10005 × 10^8,
  // which reads ichi man go oku.
  const std::vector<std::pair<std::int64_t, std::string>> cases{
      {0, "zero"},
      {10, "juu"},
      {11, "juu ichi"},
      {21, "ni juu ichi"},
      {100, "hyaku"},
      {300, "sanbyaku"},
      {600, "roppyaku"},
      {800, "happyaku"},
      {999, "kyuu hyaku kyuu juu kyuu"},
      {1000, "sen"},
      {3000, "sanzen"},
      {8000, "hassen"},
      {2345, "ni sen sanbyaku yon juu go"},
      {10000, "ichi man"},
      {12345, "ichi man ni sen sanbyaku yon juu go"},
      {100000000, "ichi oku"},
      {123456789, "ichi oku ni sen sanbyaku yon juu go man roku sen nana hyaku hachi juu kyuu"},
      {1000000000000, "ichi man oku"},
      {1000000000000000, "sen man oku"},
      {1000500000000, "ichi man go oku"},
      {-3, "mainasu san"},
      // From 10^16 on: kei.
      {10000000000000000, "ichi kei"},
      {std::numeric_limits<std::int64_t>::min(),
       "mainasu kyuu hyaku ni juu ni kei sanzen sanbyaku nana juu ni man sanbyaku roku juu hachi oku "
       "go sen yon hyaku nana juu nana man go sen happyaku hachi"},
  };
  for (const auto& [value, words] : cases) EXPECT_EQ(ja::number_to_words(value), words) << value;
  // The unsigned and per-group helpers give an empty string for zero, while number_to_words gives
  // zero.
  EXPECT_EQ(ja::unsigned_to_words(0), "");
  EXPECT_EQ(ja::chunk_to_words(0), "");
}

TEST(JapaneseNumberWords, EveryValueHasLowerCaseWords) { expect_words_for_every_value(ja::number_to_words); }

TEST(JapaneseNumberWords, SpellsAsciiDigitsOnly) {
  EXPECT_EQ(ja::spell_digits("2.05"), "ni zero go");
  expect_one_word_per_digit(ja::spell_digits, "zero ichi ni san yon go roku nana hachi kyuu");
}
