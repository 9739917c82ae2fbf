#include "tests/textnorm/itn/PassCase.h"
#include "textnorm/src/itn/ja/Passes.h"

#include <gtest/gtest.h>

#include <vector>

// The passes in order: each rewrites what the earlier ones left, and the
// numerals none of them took become digits with commas last.
TEST(ItnJaRoute, RunsThePassesInOrder) {
  const std::vector<PassCase> cases{
      {"二千二十四年五月三日(金曜日)十時三十分", "2024年5月3日((金))10時30分"},
      {"三分の二は零点六六です", "2/3は0.66です"},
      {"第三章で三千五百人", "第3章で3,500人"},
      {"一万二千円の三分の一", "12,000円の1/3"},
      {"二〇二四年", "二〇二四年"},
      {"一緒に三人", "一緒に3人"},
      {"こんにちは", "こんにちは"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(textnorm::itn::ja::run_passes(in), out) << in;
}

// A numeral is written as digits where it stands as a number, and an
// ordinary word that holds one stays; a point with a counted number after it
// is no decimal point.
TEST(ItnJaRoute, WritesOnlyWhatWasSaidAsANumber) {
  const std::vector<PassCase> cases{
      {"一緒に行きましょう", "一緒に行きましょう"},
      {"一般的な方法", "一般的な方法"},
      {"同一人物", "同一人物"},
      {"全国統一", "全国統一"},
      {"万一の場合", "万一の場合"},
      {"唯一の例外", "唯一の例外"},
      {"一体何を", "一体何を"},
      {"一応確認", "一応確認"},
      {"一瞬で", "一瞬で"},
      {"七夕祭り", "七夕祭り"},
      {"一石二鳥だ", "一石二鳥だ"},
      {"一人暮らしの三人", "一人暮らしの3人"},
      {"九州の千葉さん", "九州の千葉さん"},
      {"一万一", "10,001"},
      {"第一", "第1"},
      {"一番目", "1番目"},
      {"三人", "3人"},
      {"十時十分", "10時10分"},
      {"三点五十", "3点50"},
      {"三点五", "3.5"},
      {"二千二十年", "2020年"},
      {"一", "1"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(textnorm::itn::ja::run_passes(in), out) << in;
}

// A word that begins with a numeral (十分 "enough", 一時 "for a while", 十字路
// "crossroads", 千万 "by all means") stays a word; the same characters are a
// number where a clock, a duration, a date or more numerals say so. Each
// word stands beside the neighbours that must still convert.
TEST(ItnJaRoute, KeepsAWordThatBeginsWithANumeralUnlessTheContextCounts) {
  const std::vector<PassCase> cases{
      {"十分です", "十分です"},
      {"十分に注意して", "十分に注意して"},
      {"十分な時間", "十分な時間"},
      {"十分間待って", "10分間待って"},
      {"十分後に出発", "10分後に出発"},
      {"三時十分に来ます", "3時10分に来ます"},
      {"二十分", "20分"},
      {"一時的な問題", "一時的な問題"},
      {"一時停止", "一時停止"},
      {"一時に会いましょう", "1時に会いましょう"},
      {"午後一時", "午後1時"},
      {"一時半", "1時半"},
      {"一時間かかります", "1時間かかります"},
      {"三時", "3時"},
      {"十字路を右に", "十字路を右に"},
      {"三人で", "3人で"},
      {"千万お気をつけて", "千万お気をつけて"},
      {"一千万円", "10,000,000円"},
      {"一月一日", "1月1日"},
      {"一番好きな色", "一番好きな色"},
      {"一番目", "1番目"},
      {"二番線", "2番線"},
      {"一部の人", "一部の人"},
      {"もう一回", "もう一回"},
      {"一回目", "1回目"},
      {"二回目", "2回目"},
      {"一週間", "1週間"},
      {"一丁目", "1丁目"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(textnorm::itn::ja::run_passes(in), out) << in;
}
