#include "textnorm/src/itn/zh/Passes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace cardinal = textnorm::itn::zh::cardinal;

namespace {

constexpr const char* kLargest = "九千九百九十九万九千九百九十九亿九千九百九十九万九千九百九十九";

}  // namespace

TEST(ItnZhCardinal, ReadsEverydayAndFinancialNumerals) {
  const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases{
      {"三千五百", 3500},
      {"一千零五", 1005},
      {"一百零五", 105},
      {"一千零五十", 1050},
      {"两千", 2000},
      {"壹佰贰拾", 120},
      {"壹万贰仟", 12'000},
      {"貳萬參仟陸佰", 23'600},
      {"十一", 11},
      {"一十", 10},
      {"拾", 10},
      {"〇", 0},
      {"零", 0},
      {"三万零五百", 30'500},
      {"三万零", 30'000},
      {"一亿零五百万", 105'000'000},
      {"三亿五千万", 350'000'000},
      {"一亿零五", 100'000'005},
      {"一万亿", 1'000'000'000'000},
      {"三万五千亿", 3'500'000'000'000},
      {kLargest, 9'999'999'999'999'999},
      // A lone digit after 百, 千, 万 or 亿 is the next lower place, as
      // Mandarin reads it; a 零 between makes it the ones.
      {"一百五", 150},
      {"三千五", 3500},
      {"千五", 1500},
      {"三万五", 35'000},
      {"十万五", 105'000},
      {"一亿五", 150'000'000},
      {"一万零五", 10'005},
      // Digit by digit, repeated units or groups, a digit too many.
      {"二〇二四", std::nullopt},
      {"十十", std::nullopt},
      {"一万二万", std::nullopt},
      {"一亿二亿", std::nullopt},
      {"千零零五", std::nullopt},
      {"二三百", std::nullopt},
      // Group characters alone, a bare group before more (万一 "in case",
      // 万万 "by no means") and characters that are not numerals.
      {"万", std::nullopt},
      {"万一", std::nullopt},
      {"万万", std::nullopt},
      {"亿万", std::nullopt},
      {"万亿", std::nullopt},
      {"", std::nullopt},
      {"三个", std::nullopt},
      {"兆", std::nullopt},
      {"廿", std::nullopt},
      {"3", std::nullopt},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(cardinal::zh_to_number(text), value) << text;
}

TEST(ItnZhCardinal, ReadsOneGroupBelowTenThousand) {
  EXPECT_EQ(cardinal::parse_sub_wan(U"九千九百九十九"), 9999);
  EXPECT_EQ(cardinal::parse_sub_wan(U"零"), 0);
  EXPECT_EQ(cardinal::parse_sub_wan(U"零五"), 5);
  EXPECT_EQ(cardinal::parse_sub_wan(U"一千零五十"), 1050);
  EXPECT_EQ(cardinal::parse_sub_wan(U""), std::nullopt);
  EXPECT_EQ(cardinal::parse_sub_wan(U"二万"), std::nullopt);
  EXPECT_EQ(cardinal::parse_sub_wan(U"人十"), std::nullopt);
}

// The final pass: exact multiples of a group keep the unit, other values are
// written out with commas, runs that do not read stay.
TEST(ItnZhCardinal, RewritesEveryRunThatReads) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"三千五百", "3,500"},
      {"一千零五", "1,005"},
      {"一百零五", "105"},
      {"两千", "2,000"},
      {"两个", "2个"},
      {"三万", "3万"},
      {"三万零", "3万"},
      {"十万", "10万"},
      {"一千万", "1,000万"},
      {"三亿", "3亿"},
      {"一千二百亿", "1,200亿"},
      {"三万五千", "35,000"},
      {"三万零五百", "30,500"},
      {"一亿零五百万", "105,000,000"},
      {"三亿五千万", "350,000,000"},
      {"壹万贰仟", "12,000"},
      {"拾", "10"},
      {"十一", "11"},
      {"一百五", "150"},
      {"三万五", "35,000"},
      {"〇", "0"},
      {"二〇二四", "二〇二四"},
      // A multiplier of 亿 that holds 万 is read but not written here.
      {"一万亿", "一万亿"},
      {kLargest, kLargest},
      {"万", "万"},
      {"统一", "统1"},
      {"他有三个苹果和两个梨", "他有3个苹果和2个梨"},
      {"价格是3000元", "价格是3000元"},
      {"你好", "你好"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(cardinal::replace_zh_numbers(in), out) << in;
}

TEST(ItnZhCardinal, WritesOrdinalsAndAmountsWithoutCommas) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> ordinals{
      {"三", "3"},         {"二十一", "21"},      {"一千", "1000"},     {"三万", "3万"},
      {"万", "1万"},       {"三亿零", "3亿"},     {"一万零五", "10005"}, {"一百五", "150"},
      {"一万亿", std::nullopt}, {"", std::nullopt}, {"三个", std::nullopt},
  };
  for (const auto& [text, written] : ordinals) EXPECT_EQ(cardinal::format_zh_ordinal(text), written) << text;
  EXPECT_EQ(cardinal::format_zh_money("一万二千"), "12000");
  EXPECT_EQ(cardinal::format_zh_money("二〇二四"), std::nullopt);
  EXPECT_EQ(cardinal::format_zh_cardinal("万万"), std::nullopt);
  EXPECT_EQ(cardinal::format_with_commas(1000), "1,000");
}
