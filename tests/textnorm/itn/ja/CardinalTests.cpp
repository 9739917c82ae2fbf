/*
 * Checks the Japanese kanji numeral reader. kanji_to_number accepts only numerals whose units fall
 * in order and whose four-digit groups come before 万, 億 and 兆 in falling order. It returns nothing
 * for repeats, digit-by-digit strings, loose groups and non-numerals. parse_sub_man reads one
 * group below 万, format_with_commas writes commas every three digits, and replace_kanji_numbers
 * rewrites each run that reads and leaves each run that does not.
 */
#include "textnorm/src/itn/ja/Passes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace cardinal = textnorm::itn::ja::cardinal;

TEST(ItnJaCardinal, ReadsWellFormedNumeralsAndNothingElse) {
  // The largest row, 9999 in each of the four groups, is the top value this scheme writes.
  const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases{
      {"三千五百", 3500},
      {"三百三十三", 333},
      {"二十万三千", 203'000},
      {"十", 10},
      {"百", 100},
      {"千", 1000},
      {"一千", 1000},
      {"一億", 100'000'000},
      {"兆", 1'000'000'000'000},
      {"〇", 0},
      {"零", 0},
      {"〇千", 0},
      {"二十〇", 20},
      {"千五", 1005},
      {"三万五", 30'005},
      {"一兆二億", 1'000'200'000'000},
      {"九千九百九十九兆九千九百九十九億九千九百九十九万九千九百九十九", 9'999'999'999'999'999},
      // Too many digits, repeated units or groups, groups out of order.
      {"千〇五", std::nullopt},
      {"十十", std::nullopt},
      {"一一", std::nullopt},
      {"二〇二四", std::nullopt},
      {"一万億", std::nullopt},
      {"一万二万", std::nullopt},
      {"万兆", std::nullopt},
      {"十百", std::nullopt},
      {"二三百", std::nullopt},
      {"百千", std::nullopt},
      // A bare group before more is a word, not a number: 万一 "in case".
      {"万一", std::nullopt},
      {"億万", std::nullopt},
      {"億五", std::nullopt},
      // Not numerals at all.
      {"", std::nullopt},
      {"三人", std::nullopt},
      {"壱", std::nullopt},
      {"3", std::nullopt},
      {"３", std::nullopt},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(cardinal::kanji_to_number(text), value) << text;
}

TEST(ItnJaCardinal, ReadsOneGroupBelowTenThousand) {
  // parse_sub_man takes UTF-32 text and reads one group built from 千, 百, 十 and a digit, up to
  // 9999.
  EXPECT_EQ(cardinal::parse_sub_man(U"九千九百九十九"), 9999);
  EXPECT_EQ(cardinal::parse_sub_man(U"五百五"), 505);
  // 零 before 百 reads as zero hundreds rather than failing.
  EXPECT_EQ(cardinal::parse_sub_man(U"零百"), 0);
  EXPECT_EQ(cardinal::parse_sub_man(U""), std::nullopt);
  // A group unit or a character that is not a numeral fails the whole group.
  EXPECT_EQ(cardinal::parse_sub_man(U"二万"), std::nullopt);
  EXPECT_EQ(cardinal::parse_sub_man(U"人十"), std::nullopt);
}

TEST(ItnJaCardinal, WritesCommaGroupsOfThree) {
  // A comma goes before every three digits counted from the right, and a leading minus sign is
  // kept.
  EXPECT_EQ(cardinal::format_with_commas(0), "0");
  EXPECT_EQ(cardinal::format_with_commas(999), "999");
  EXPECT_EQ(cardinal::format_with_commas(1000), "1,000");
  EXPECT_EQ(cardinal::format_with_commas(1'000'005), "1,000,005");
  EXPECT_EQ(cardinal::format_with_commas(-1234), "-1,234");
  // The smallest int64 has no positive counterpart in int64, yet its digits still come out whole.
  EXPECT_EQ(cardinal::format_with_commas(std::numeric_limits<std::int64_t>::min()), "-9,223,372,036,854,775,808");
}

// Unlike the route, this function rewrites every run that reads, so 一緒 becomes 1緒, while runs that
// fail as a whole stay as written.
TEST(ItnJaCardinal, RewritesEveryRunThatReads) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"三千五百", "3,500"},
      {"一緒に三人", "1緒に3人"},
      {"二〇二四年", "二〇二四年"},
      {"千〇五と千五", "千〇五と1,005"},
      {"一万二万円", "一万二万円"},
      {"九千九百九十九兆九千九百九十九億九千九百九十九万九千九百九十九", "9,999,999,999,999,999"},
      {"りんごを食べた", "りんごを食べた"},
      {"価格は3000円", "価格は3000円"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(cardinal::replace_kanji_numbers(in), out) << in;
}
