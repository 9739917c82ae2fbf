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
      {"一緒に三人", "1緒に3人"},
      {"こんにちは", "こんにちは"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(textnorm::itn::ja::run_passes(in), out) << in;
}
