#include "tests/textnorm/itn/PassCase.h"
#include "textnorm/src/itn/zh/Passes.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

TEST(ItnZhTime, WritesClockTimesAndDurations) {
  const std::vector<PassCase> cases{
      {"下午三点", "下午3点"},
      {"十二点半", "12点半"},
      {"三点钟", "3点钟"},
      {"三點", "3点"},
      {"三点十五分", "03:15"},
      {"三点零五分", "03:05"},
      {"十五点三十分二十秒", "15:30:20"},
      {"三点一刻", "3点1刻"},
      {"五分钟", "5分钟"},
      {"三十秒钟", "30秒钟"},
      {"九十分钟", "90分钟"},
      {"二十五点", "25点"},
      {"有一点累", "有1点累"},
      {"七点和八点半", "7点和8点半"},
      // A digit after the point is a decimal; a point with no hour is no time.
      {"三点五", "三点五"},
      {"点名", "点名"},
      // A minute count said with its tens needs no 分.
      {"三点五十", "03:50"},
      {"三点十五", "03:15"},
      {"三点五十九", "03:59"},
      // No clock shows 60 minutes or seconds: such a time stays whole.
      {"三点七十分", "三点七十分"},
      {"三点六十", "三点六十"},
      {"十点五十九分六十秒", "十点五十九分六十秒"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(textnorm::itn::zh::time::process(in), out) << in;
}

// The spans the route keeps as said run from the hour to the last mark.
TEST(ItnZhTime, FindsTheTimesNoClockShows) {
  using textnorm::itn::Spans;
  const std::vector<std::pair<std::u32string, Spans>> cases{
      {U"三点七十分", {{0, 5}}},
      {U"他十点五十九分六十秒到", {{1, 10}}},
      {U"三点七十", {{0, 4}}},
      {U"三点五十分和三点八十分", {{6, 11}}},
      {U"三点五十分", {}},
      {U"三点五", {}},
      {U"三点五百", {}},
      {U"点七十分", {}},
  };
  for (const auto& [in, spans] : cases) EXPECT_EQ(textnorm::itn::zh::time::refused(in), spans);
}
