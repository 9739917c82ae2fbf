#include "tests/textnorm/itn/PassCase.h"
#include "textnorm/src/itn/ja/Passes.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ItnJaDecimal, ReadsEachDigitAfterThePoint) {
  const std::vector<PassCase> cases{
      {"三点一四", "3.14"},
      {"二十点〇五", "20.05"},
      {"二十点零五", "20.05"},
      {"マイナス一点五", "-1.5"},
      {"千二百点五", "1200.5"},
      {"円周率は三点一四一五です", "円周率は3.1415です"},
      // No digit after the point, or a point with no numeral before it.
      {"三点", "三点"},
      {"百点満点", "百点満点"},
      {"点五", "点五"},
      {"マイナス点五", "マイナス点五"},
      // The try at the first 一 fails, the one at the second succeeds.
      {"一一点五", "一1.5"},
      // A unit after the point is not a digit: the run ends before it.
      {"三点十", "三点十"},
      // Digits read one by one end where a unit follows: 三点五十 is no
      // 3.5 before a 十.
      {"三点五十", "三点五十"},
      {"三点五百", "三点五百"},
      {"三点五万", "3.5万"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(textnorm::itn::ja::decimal::process(in), out) << in;
}
