#include "tests/textnorm/itn/PassCase.h"
#include "textnorm/src/itn/zh/Passes.h"

#include <gtest/gtest.h>

#include <vector>

// The passes in order: each rewrites what the earlier ones left, and the
// numerals none of them took are written last.
TEST(ItnZhRoute, RunsThePassesInOrder) {
  const std::vector<PassCase> cases{
      {"二〇二四年十二月三十一日下午三点十五分", "2024年12月31日下午03:15"},
      {"我花了三点五元买了三分之二个蛋糕", "我花了¥3.5买了2/3个蛋糕"},
      {"第三章有一千二百五十个字", "第3章有1,250个字"},
      {"温度是负三点五度", "温度是-3.5度"},
      {"脱氧核糖核酸检测花了三百美元", "DNA检测花了US$300"},
      {"一百五十万人", "150万人"},
      {"十二年前", "12年前"},
      {"他有一点累", "他有1点累"},
      {"二〇二四", "二〇二四"},
      {"你好", "你好"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(textnorm::itn::zh::run_passes(in), out) << in;
  // The word pass is not in the route: it keeps every text as it is.
  EXPECT_EQ(textnorm::itn::zh::word::process("三个"), "三个");
}

// A numeral is written as digits where it stands as a number, and an
// ordinary word that holds one stays; a time no clock shows stays whole; a
// point between an hour and a minute count is a clock time.
TEST(ItnZhRoute, WritesOnlyWhatWasSaidAsANumber) {
  const std::vector<PassCase> cases{
      {"三点五十", "03:50"},
      {"下午三点五十出发", "下午03:50出发"},
      {"三点五十分", "03:50"},
      {"三点五", "3.5"},
      {"三点五百", "3点500"},
      {"三点七十分", "三点七十分"},
      {"三点七十", "三点七十"},
      {"十点五十九分六十秒", "十点五十九分六十秒"},
      {"十点五十九分五十九秒", "10:59:59"},
      {"两千零二十年", "2020年"},
      {"二〇二〇年", "2020年"},
      {"统一", "统一"},
      {"全国统一考试", "全国统一考试"},
      {"一般来说", "一般来说"},
      {"同一个问题", "同一个问题"},
      {"万一下雨", "万一下雨"},
      {"我们一起去", "我们一起去"},
      {"唯一的办法", "唯一的办法"},
      {"老百姓", "老百姓"},
      {"十足的把握", "十足的把握"},
      {"一万一", "11,000"},
      {"第一", "第1"},
      {"第一次", "第1次"},
      {"三个人", "3个人"},
      {"重三公斤", "重3公斤"},
      {"重一百六十一点三公斤", "重161.3公斤"},
      {"五十一起事故", "51起事故"},
      {"一百", "100"},
      {"一", "1"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(textnorm::itn::zh::run_passes(in), out) << in;
}
