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
      {"他有一点累", "他有一点累"},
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

// A word that begins with a numeral (一点 "a little", 一下 "a moment", 十分
// "very", 千万 "by all means") stays a word; the same characters are a
// number where a clock, a duration, a date, an ordinal or more numerals say
// so. Each word stands beside the neighbours that must still convert.
TEST(ItnZhRoute, KeepsAWordThatBeginsWithANumeralUnlessTheContextCounts) {
  const std::vector<PassCase> cases{
      {"我有一点累", "我有一点累"},
      {"快一点走吧", "快一点走吧"},
      {"多吃一点", "多吃一点"},
      {"一点儿也不难", "一点儿也不难"},
      {"一点点就够了", "一点点就够了"},
      {"一点一点地学", "一点一点地学"},
      {"一点钟见", "1点钟见"},
      {"一点半出发", "1点半出发"},
      {"一点十五分", "01:15"},
      {"一点二十", "01:20"},
      {"下午一点开会", "下午1点开会"},
      {"凌晨一点", "凌晨1点"},
      {"两点", "2点"},
      {"十二点一刻", "12点1刻"},
      {"等一下再说", "等一下再说"},
      {"看一下这个", "看一下这个"},
      {"一下子就好了", "一下子就好了"},
      {"敲了三下", "敲了3下"},
      {"十分感谢", "十分感谢"},
      {"他十分努力", "他十分努力"},
      {"等了十分钟", "等了10分钟"},
      {"三十分钟", "30分钟"},
      {"三点十分", "03:10"},
      {"十点十分", "10:10"},
      {"十分之一", "1/10"},
      {"千万不要告诉他", "千万不要告诉他"},
      {"千万别忘了", "千万别忘了"},
      {"一千万人口", "1,000万人口"},
      {"三千万", "3,000万"},
      {"一样高", "一样高"},
      {"一定会来", "一定会来"},
      {"一直在等", "一直在等"},
      {"一会儿见", "一会儿见"},
      {"三心二意", "三心二意"},
      {"祝你一路顺风", "祝你一路顺风"},
      {"一言为定", "一言为定"},
      {"信心十足", "信心十足"},
      {"百货公司", "百货公司"},
      {"五月一日", "5月1日"},
      {"一月三日", "1月3日"},
      {"第一次", "第1次"},
      {"三个人", "3个人"},
      {"五十一起事故", "51起事故"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(textnorm::itn::zh::run_passes(in), out) << in;
}
