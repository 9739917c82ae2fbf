#include "tests/textnorm/itn/PassCase.h"
#include "textnorm/src/itn/ja/Passes.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ItnJaDate, WritesDatesRangesAndWeekdays) {
  const std::vector<PassCase> cases{
      {"月曜日", "(月)"},
      {"日曜日と土曜日", "(日)と(土)"},
      {"五月三日", "5月3日"},
      {"二千二十四年", "2024年"},
      {"二十一世紀", "21世紀"},
      {"八十年代", "80年代"},
      {"三から五日", "3〜5日"},
      {"八十から九十年代", "80〜90年代"},
      {"一から三月", "1〜3月"},
      // No numeral directly before から: each day on its own.
      {"三日から五日", "3日から5日"},
      // Not before a date unit: から stays, the numerals are left for later.
      {"三から五人", "三から五人"},
      // Read digit by digit: not a year here.
      {"二〇二四年", "二〇二四年"},
      {"年月日", "年月日"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(textnorm::itn::ja::date::process(in), out) << in;
}
