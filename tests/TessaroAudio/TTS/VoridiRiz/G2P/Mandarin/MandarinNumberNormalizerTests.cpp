/*
 * Table-driven tests for the Mandarin number reader. normalize rewrites dates, times, money,
 * percentages, fractions, decimals and plain numbers inside running text. The tests also call its
 * parts directly: cardinal readings by groups of four digits, string-to-Han conversion with its
 * limits, single four-digit chunks, decimals and digit-by-digit strings.
 */
#include <gtest/gtest.h>

#include <limits>

#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinNumberNormalizer.h"

namespace tessaro {
namespace {

namespace N = MandarinNumberNormalizer;

// Dates read years digit by digit but months and days as numbers; a lone 1998 is a cardinal; 17
// digits are spelled one by one while 20 are left alone.
TEST(MandarinNumberNormalizerTest, PassesReadDatesTimesMoneyAndNumbers) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"2024年3月5日", "二零二四年三月五日"},
      {"2024年3月5号", "二零二四年三月五日"},
      {"2024年12月", "二零二四年十二月"},
      {"2024年", "二零二四年"},
      {"1998", "一千九百九十八"},
      {"2024-03-05", "二零二四年三月五日"},
      {"2024/3/5", "二零二四年三月五日"},
      // No word boundary between the 5 and a Han character: not a date.
      {"2024-01-15号", "二千零二十四-一-十五号"},
      {"2024-01-15中", "二千零二十四-一-十五中"},
      {"日期2024-01-15。", "日期二零二四年一月十五日。"},
      {"2024-01-15 到 2024/2/1", "二零二四年一月十五日 到 二零二四年二月一日"},
      {"10:30", "十点三十分"},
      {"09:05:07", "九点五分七秒"},
      {"12:00", "十二点零分"},
      {"¥3.50", "三点五元"},
      {"￥8", "八元"},
      {"$100", "一百美元"},
      {"€2.5", "二点五欧元"},
      {"£0.99", "零点九九英镑"},
      {"50%", "百分之五十"},
      {"12.5%", "百分之十二点五"},
      {"3/4", "四分之三"},
      {"1/2/3", "二分之一/三"},
      {"3.14", "三点一四"},
      {"3.05", "三点零五"},
      {"100001000", "一亿一千"},
      {"100000", "十万"},
      {"1000000000000", "一兆"},
      {"12345678901234567", "一二三四五六七八九零一二三四五六七"},
      {"12345678901234567890", "12345678901234567890"},
      {"我有3个苹果，花了¥12.00。", "我有三个苹果，花了十二元。"},
      {"没有数字", "没有数字"},
      // Full-width digits are decimal digits to the patterns; only the
      // readers that go digit by digit can spell them.
      {"３个", "３个"},
      {"３%", "百分之三"},
      // Digits outside the basic plane read the same way.
      {"\U0001D7D0\U0001D7CE\U0001D7D0\U0001D7D2年", "二零二四年"},
  };
  for (const auto& c : cases) EXPECT_EQ(N::normalize(c.in), c.out) << c.in;
}

// Groups of four join with 万, 亿 and 兆, a run of zeros reads as one 零, and past 9999999999999999
// the value is spelled digit by digit.
TEST(MandarinNumberNormalizerTest, CardinalReadsGroupsAndZeros) {
  const struct {
    int64_t value;
    const char* reading;
  } cases[] = {
      {0, "零"},
      {-3, "负三"},
      {2000, "二千"},
      {200, "二百"},
      {2, "二"},
      {10, "十"},
      {15, "十五"},
      {1001, "一千零一"},
      {1010, "一千零一十"},
      {1011, "一千零一十一"},
      {1100, "一千一百"},
      {101, "一百零一"},
      {110, "一百一十"},
      {10015, "一万零一十五"},
      {100000001, "一亿零一"},
      {100001000, "一亿一千"},
      {20000, "二万"},
      {100010000, "一亿零一万"},
      {9999999999999999, "九千九百九十九兆九千九百九十九亿九千九百九十九万九千九百九十九"},
      {10000000000000000, "一零零零零零零零零零零零零零零零零"},
  };
  for (const auto& c : cases) EXPECT_EQ(N::cardinal(c.value), c.reading) << c.value;
}

// The int64 minimum has no positive int64, so its magnitude is spelled; a string past the int64
// range, a bare sign, empty text and full-width digits stay as they are.
TEST(MandarinNumberNormalizerTest, MostNegativeValueReadsItsMagnitudeDigitByDigit) {
  EXPECT_EQ(N::cardinal(std::numeric_limits<int64_t>::min()), "负九二二三三七二零三六八五四七七五八零八");
  EXPECT_EQ(N::intToHanzi("-9223372036854775808"), "负九二二三三七二零三六八五四七七五八零八");
  EXPECT_EQ(N::intToHanzi("9223372036854775808"), "9223372036854775808");
  EXPECT_EQ(N::intToHanzi("+12"), "十二");
  EXPECT_EQ(N::intToHanzi(""), "");
  EXPECT_EQ(N::intToHanzi("-"), "-");
  EXPECT_EQ(N::intToHanzi("１２"), "１２");
}

// The flag drops 一 before 十 only for the top group, so 15 reads 十五 there and 一十五 lower down; a
// zero chunk reads as nothing.
TEST(MandarinNumberNormalizerTest, ChunksDropTheLeadingOneOnlyInTheHighestGroup) {
  EXPECT_EQ(N::fourDigitChunk(15, true), "十五");
  EXPECT_EQ(N::fourDigitChunk(15, false), "一十五");
  EXPECT_EQ(N::fourDigitChunk(0, true), "");
  EXPECT_EQ(N::fourDigitChunk(9009, true), "九千零九");
}

// Trailing fractional zeros and a bare dot vanish, each dot reads 点, and digitString keeps signs,
// dots and Han numerals, drops other text and reads other scripts' digits.
TEST(MandarinNumberNormalizerTest, DecimalAndDigitStrings) {
  EXPECT_EQ(N::decimal("3.0"), "三");
  EXPECT_EQ(N::decimal("3.000"), "三");
  EXPECT_EQ(N::decimal("3."), "三");
  EXPECT_EQ(N::decimal("3.50"), "三点五");
  EXPECT_EQ(N::decimal("1.2.3"), "一点二点三");
  EXPECT_EQ(N::decimal("12345678901234567890.5"), "一二三四五六七八九零一二三四五六七八九零点五");
  EXPECT_EQ(N::digitString("-3.5五x"), "负三点五五");
  EXPECT_EQ(N::digitString("１٢"), "一二");
}

}  // namespace
}  // namespace tessaro
