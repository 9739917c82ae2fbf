#include "tests/textnorm/itn/PassCase.h"
#include "textnorm/src/itn/zh/Passes.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ItnZhDate, WritesErasYearsMonthsAndDays) {
  const std::vector<PassCase> cases{
      {"纪元前三百年", "公元前300年"},
      {"纪元二〇二四年", "公元2024年"},
      {"一九八四年", "1984年"},
      {"二〇二四年十二月三十一日", "2024年12月31日"},
      {"三月", "3月"},
      // A year or a count of years said with units is written whole and
      // without group separators; group characters alone are no number.
      {"十二年", "12年"},
      {"两千零二十年", "2020年"},
      {"一千二百年前", "1200年前"},
      {"三万年", "3万年"},
      {"万年", "万年"},
      {"今年", "今年"},
      {"星期日", "星期日"},
      {"三个月", "三个月"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(textnorm::itn::zh::date::process(in), out) << in;
  EXPECT_EQ(textnorm::itn::zh::date::process_suffix("三十一日", U"日"), "31日");
  EXPECT_EQ(textnorm::itn::zh::date::process_suffix("二〇日和五日", U"日"), "二〇日和5日");
}
