/*
 * Checks the Japanese ordinal pass. A numeral after 第 or before 番目 becomes digits, and either
 * marker with no numeral stays.
 */
#include "tests/textnorm/itn/PassCase.h"
#include "textnorm/src/itn/ja/Passes.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ItnJaOrdinal, WritesCountsAndRanks) {
  const std::vector<PassCase> cases{
      {"第三", "第3"},
      {"二十番目", "20番目"},
      {"第三番目", "第3番目"},
      {"第一章と第二章", "第1章と第2章"},
      {"第", "第"},
      {"番目", "番目"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(textnorm::itn::ja::ordinal::process(in), out) << in;
}
