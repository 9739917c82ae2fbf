/*
 * Pins the text forms of numbers: the shortest form that reads back, printf-style fixed decimals,
 * and seconds with two decimals and an "s" suffix.
 */
#include "TessaroAudio/Shared/DoubleText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>

namespace tessaro {
namespace {

TEST(DoubleText, DefaultFormIsTheShortestThatReadsBack) {
  // Whole values keep a trailing ".0" so they still read as floating point.
  EXPECT_EQ(doubleText(48000.0), "48000.0");
  EXPECT_EQ(doubleText(0.5), "0.5");
  EXPECT_EQ(doubleText(1.0 / 3.0), "0.3333333333333333");
  EXPECT_EQ(floatText(1.1f), "1.1");
  EXPECT_EQ(doubleText(std::nan("")), "nan");
}

TEST(DoubleText, FixedDecimalsAreWrittenAsPrintfDoesWithoutCutting) {
  // Exact ties round as printf does, so 0.125 becomes 0.12 and 2.5 becomes 2.
  EXPECT_EQ(fixedText(0.125, 2), "0.12");
  EXPECT_EQ(fixedText(2.5, 0), "2");
  EXPECT_EQ(fixedText(-1.0 / 3.0, 4), "-0.3333");
  // 1e100 has 101 integer digits, plus the point and three decimals, giving 105 characters with
  // nothing cut.
  EXPECT_EQ(fixedText(1e100, 3).size(), 101u + 4u);
}

TEST(DoubleText, SecondsHaveTwoDecimalsAndTheUnit) {
  struct Row {
    double seconds;
    const char* text;
  };
  const Row rows[] = {
      {0.0, "0.00s"}, {1.5, "1.50s"}, {12.345678, "12.35s"}, {0.004, "0.00s"}, {0.005000001, "0.01s"},
      {-0.25, "-0.25s"}, {1e30, "1000000000000000019884624838656.00s"},
  };
  for (const Row& row : rows) EXPECT_EQ(secondsText(row.seconds), row.text) << row.seconds;
  // Durations are turned into seconds first: 1234 ms is 1.234, which prints as "1.23s".
  EXPECT_EQ(secondsText(std::chrono::milliseconds(1234)), "1.23s");
  EXPECT_EQ(secondsText(std::chrono::steady_clock::duration(std::chrono::microseconds(2'500'000))), "2.50s");
}

}  // namespace
}  // namespace tessaro
