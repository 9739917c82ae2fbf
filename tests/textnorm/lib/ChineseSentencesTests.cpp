// Everyday Chinese sentences with words on both sides of their numbers,
// read by both routes: a colon is a clock time only before two-digit
// minutes, else a score or a ratio (比); a point is a decimal or, between
// three or more counts, a version; a comma groups thousands; signs are read
// as their words; full-width digits read as ASCII ones.

#include "tests/textnorm/lib/BothLanguageRoutes.h"

// Named: the tests of this folder are compiled as one unit.
namespace chinese_sentences {

using both_language_routes::expectReadings;
using both_language_routes::SentenceCase;

TEST(ChineseSentences, AColonIsAClockTimeOnlyBeforeTwoDigitMinutes) {
  const SentenceCase cases[] = {
      {"比分是2:1，我们赢了。", "比分是 er bi yi，我们赢了。", "比分是二比一，我们赢了。"},
      {"比例是16:9的屏幕很清楚。", "比例是 shi liu bi jiu 的屏幕很清楚。", "比例是十六比九的屏幕很清楚。"},
      {"比赛以3:0结束了。", "比赛以 san bi ling 结束了。", "比赛以三比零结束了。"},
      {"按3:2:1的比例混合。", "按 san bi er bi yi 的比例混合。", "按三比二比一的比例混合。"},
      {"会议在8:30开始。", "会议在 ba dian san shi fen 开始。", "会议在八点三十分开始。"},
      {"北京时间20:00播出。", "北京时间 er shi dian zheng 播出。", "北京时间二十点播出。"},
      {"今天下午3:45开会。", "今天下午 san dian si shi wu fen 开会。", "今天下午三点四十五分开会。"},
      {"明天9:00 AM出发。", "明天 shangwu jiu dian zheng 出发。", "明天上午九点出发。"},
  };
  expectReadings("zh", cases);
}

TEST(ChineseSentences, APointIsADecimalOrAVersionAndACommaGroupsThousands) {
  const SentenceCase cases[] = {
      {"这是版本2.1.0的更新。", "这是版本 er dian yi dian ling 的更新。", "这是版本二点一点零的更新。"},
      {"他考了98.5分。", "他考了 jiu shi ba dian wu 分。", "他考了九十八点五分。"},
      {"圆周率约等于3.14。", "圆周率约等于 san dian yi si。", "圆周率约等于三点一四。"},
      {"人口有1,234,567人。", "人口有 yi bai er shi san wan si qian wu bai liu shi qi 人。",
       "人口有一百二十三万四千五百六十七人。"},
      {"IP是192.168.1.1的机器。", "IP是 yi bai jiu shi er dian yi bai liu shi ba dian yi dian yi 的机器。",
       "IP是一百九十二点一百六十八点一点一的机器。"},
  };
  expectReadings("zh", cases);
}

TEST(ChineseSentences, MoneyPercentAndUnitSignsAreReadAsTheirWords) {
  const SentenceCase cases[] = {
      {"这个项目花了¥1,200。", "这个项目花了 yi qian er bai yuan。", "这个项目花了一千二百元。"},
      {"这本书卖$5.99。", "这本书卖 wu dian jiu jiu meiyuan。", "这本书卖五点九九美元。"},
      {"股价上涨了2.5%。", "股价上涨了 bai fen zhi er dian wu。", "股价上涨了百分之二点五。"},
      {"温度降到-5°C了。", "温度降到 fu wu sheshidu 了。", "温度降到负五摄氏度了。"},
      {"这台电脑有16GB内存。", "这台电脑有 shi liu jizi jie 内存。", "这台电脑有十六吉字节内存。"},
      {"他跑了5km。", "他跑了 wu gongli。", "他跑了五公里。"},
  };
  expectReadings("zh", cases);
}

// A slash is read as a fraction by the grammars; the code route, which has
// no fraction reader, keeps the digits as written.
TEST(ChineseSentences, DatesYearsOrdinalsAndFractionsByTheirMarks) {
  const SentenceCase cases[] = {
      {"截止日期是2024-12-31。", "截止日期是 er ling er si nian shi er yue san shi yi ri。",
       "截止日期是二〇二四年十二月三十一日。"},
      {"今天是2024年5月3日。", "今天是 er ling er si nian wu yue san ri。", "今天是二〇二四年五月三日。"},
      {"他在第3名。", "他在 di san 名。", "他在第三名。"},
      {"他出生于1990年。", "他出生于 yi jiu jiu ling nian。", "他出生于一九九〇年。"},
      {"1/2的人同意。", "1/2的人同意。", "二分之一的人同意。"},
      {"这部电影评分8.5/10。", "这部电影评分8.5/10。", "这部电影评分十分之八点五。"},
  };
  expectReadings("zh", cases);
}

TEST(ChineseSentences, FullWidthDigitsReadAsAsciiOnes) {
  const SentenceCase cases[] = {
      {"我有３本书。", "我有 san 本书。", "我有三本书。"},
      {"比分是２：１。", "比分是 er bi yi。", "比分是二比一。"},
      {"增长了２．５％。", "增长了 bai fen zhi er dian wu。", "增长了百分之二点五。"},
  };
  expectReadings("zh", cases);
}

// An address is read where it stands; the words around it stay words.
TEST(ChineseSentences, AnAddressIsOneWrittenWord) {
  const SentenceCase cases[] = {
      {"请写信给info@example.cn咨询。", "请写信给 i n f o at e x a m p l e dian c n 咨询。", "请写信给info@example.cn咨询。"},
  };
  expectReadings("zh", cases);
}

// A telephone number is read digit by digit only where its groups show one;
// other digits between dashes stay counts.
TEST(ChineseSentences, ATelephoneNumberNeedsItsShape) {
  const SentenceCase cases[] = {
      {"我的号码是138-1234-5678。", "我的号码是 yi san ba, yi er san si, wu liu qi ba。", "我的号码是一三八一二三四五六七八。"},
      {"5-10个人参加。", "5-10个人参加。", "五到十个人参加。"},
  };
  expectReadings("zh", cases);
}

// A number right before the sentence's closing mark is read as anywhere
// else, and the mark stays.
TEST(ChineseSentences, ANumberBeforeTheClosingMarkIsRead) {
  const SentenceCase cases[] = {
      {"他今年30。", "他今年 san shi。", "他今年三十。"},
      {"结果是3:2。", "结果是 san bi er。", "结果是三比二。"},
      {"这是1.2.3。", "这是 yi dian er dian san。", "这是一点二点三。"},
  };
  expectReadings("zh", cases);
}

}  // namespace chinese_sentences
