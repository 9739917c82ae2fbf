/*
 * Checks the ordinal pass alone: a numeral after 第 becomes digits without commas, while a bare 第
 * or a numeral the pass cannot write stays as said.
 */
#include "tests/textnorm/itn/PassCase.h"
#include "textnorm/src/itn/zh/Passes.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ItnZhOrdinal, WritesTheNumberAfterDi) {
  const std::vector<PassCase> cases{
      {"第三", "第3"},
      {"第二十一", "第21"},
      {"第一千", "第1000"},
      {"第三万", "第3万"},
      {"第一章和第二章", "第1章和第2章"},
      {"第一万亿", "第一万亿"},
      {"第", "第"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(textnorm::itn::zh::ordinal::process(in), out) << in;
}
