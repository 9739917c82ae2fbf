/*
 * Checks the Chinese number speller on fixed values, the int64 minimum and the uint64 maximum. It
 * then runs the shared checks for lower-case words and for one word per ASCII digit.
 */
#include "textnorm/src/tn/zh/NumberWords.h"
#include "tests/textnorm/tn/NumberWordsChecks.h"

#include <gtest/gtest.h>

#include <vector>

namespace zh = textnorm::tn::zh;

TEST(ChineseNumberWords, SpellsValuesInGroupsOfFourDigits) {
  // A run of inner zeros reads as one ling: 1005 is yi qian ling wu and 10010 is yi wan ling shi.
  // A leading ten drops yi only at the very start, so 10 is shi but 110 is yi bai yi shi.
  const std::vector<std::pair<std::int64_t, std::string>> cases{
      {0, "ling"},
      {10, "shi"},
      {15, "shi wu"},
      {20, "er shi"},
      {25, "er shi wu"},
      {101, "yi bai ling yi"},
      {110, "yi bai yi shi"},
      {115, "yi bai yi shi wu"},
      {1000, "yi qian"},
      {1005, "yi qian ling wu"},
      {1010, "yi qian ling yi shi"},
      {1050, "yi qian ling wu shi"},
      {10010, "yi wan ling shi"},
      {100010, "shi wan ling shi"},
      {12345, "yi wan er qian san bai si shi wu"},
      {100000001, "yi yi ling yi"},
      {100050000, "yi yi wu wan"},
      {1005000, "yi bai wan wu qian"},
      {10000000000000000, "yi jing"},
      {-3, "fu san"},
      {std::numeric_limits<std::int64_t>::min(),
       "fu jiu bai er shi er jing san qian san bai qi shi er zhao san bai liu shi ba yi wu qian si bai qi shi qi "
       "wan wu qian ba bai ling ba"},
  };
  for (const auto& [value, words] : cases) EXPECT_EQ(zh::number_to_words(value), words) << value;
  EXPECT_EQ(zh::unsigned_to_words(0), "");
  // unsigned_to_words covers the full unsigned 64-bit range, beyond any int64 value.
  EXPECT_EQ(zh::unsigned_to_words(18446744073709551615ULL),
            "yi qian ba bai si shi si jing liu qian qi bai si shi si zhao qi bai san shi qi yi jiu bai wu shi wu "
            "wan yi qian liu bai yi shi wu");
}

TEST(ChineseNumberWords, EveryValueHasLowerCaseWords) { expect_words_for_every_value(zh::number_to_words); }

TEST(ChineseNumberWords, SpellsAsciiDigitsOnly) {
  EXPECT_EQ(zh::spell_digits("2.05"), "er ling wu");
  expect_one_word_per_digit(zh::spell_digits, "ling yi er san si wu liu qi ba jiu");
}
