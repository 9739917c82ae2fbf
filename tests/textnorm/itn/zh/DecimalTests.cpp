#include "tests/textnorm/itn/PassCase.h"
#include "textnorm/src/itn/zh/Passes.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ItnZhDecimal, ReadsEachDigitAfterThePoint) {
  const std::vector<PassCase> cases{
      {"三点一四", "3.14"},
      {"一千二百点五", "1,200.5"},
      {"负三点五", "-3.5"},
      {"零点五", "0.5"},
      {"貳點伍", "2.5"},
      {"負一點五", "-1.5"},
      {"三点五亿", "3.5亿"},
      {"圆周率是三点一四一五九", "圆周率是3.14159"},
      // No digit after the point, or no numeral before it.
      {"三点", "三点"},
      {"三点十", "三点十"},
      {"点五", "点五"},
      {"负点五", "负点五"},
      // The try at the first 一 fails, the one at the second succeeds.
      {"一一点五", "一1.5"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(textnorm::itn::zh::decimal::process(in), out) << in;
}
