/*
 * Checks the 128-bit text helpers: decimal text across the whole signed range, a digit reader that
 * refuses signs, spaces, empty text and overflow, and sum and product checks that give nullopt
 * instead of wrapping.
 */
#include "textnorm/src/text/Int128Text.h"

#include <gtest/gtest.h>

#include <limits>

namespace int128 = textnorm::int128;
using int128::Value;

TEST(Int128Text, WritesEveryValueInPlainDecimal) {
  EXPECT_EQ(int128::toDecimal(0), "0");
  EXPECT_EQ(int128::toDecimal(-7), "-7");
  EXPECT_EQ(int128::toDecimal(1234567890), "1234567890");
  EXPECT_EQ(int128::toDecimal(std::numeric_limits<Value>::max()), "170141183460469231731687303715884105727");
  // The minimum lies one further from zero than the maximum, so its last digit is 8 where the
  // maximum ends in 7.
  EXPECT_EQ(int128::toDecimal(std::numeric_limits<Value>::min()), "-170141183460469231731687303715884105728");
}

TEST(Int128Text, ReadsDigitsAndRefusesWhatDoesNotFit) {
  EXPECT_EQ(int128::fromDigits("007"), Value{7});
  EXPECT_EQ(int128::fromDigits("170141183460469231731687303715884105727"), std::numeric_limits<Value>::max());
  EXPECT_EQ(int128::fromDigits("170141183460469231731687303715884105728"), std::nullopt);
  EXPECT_EQ(int128::fromDigits(""), std::nullopt);
  EXPECT_EQ(int128::fromDigits("-5"), std::nullopt);
  EXPECT_EQ(int128::fromDigits("1 2"), std::nullopt);
}

TEST(Int128Text, ChecksSumsAndProducts) {
  const Value max = std::numeric_limits<Value>::max();
  EXPECT_EQ(int128::add(max, 0), max);
  EXPECT_EQ(int128::add(max, 1), std::nullopt);
  EXPECT_EQ(int128::multiply(max / 2, 2), max - 1);
  // The maximum is odd, so max / 2 doubled is max - 1, while max / 2 + 1 doubled is max + 1, one
  // past the range.
  EXPECT_EQ(int128::multiply(max / 2 + 1, 2), std::nullopt);
}
