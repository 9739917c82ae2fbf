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
