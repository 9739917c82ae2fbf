#include "tests/textnorm/itn/PassCase.h"
#include "textnorm/src/itn/zh/Passes.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ItnZhMoney, PutsTheSymbolBeforeTheAmount) {
  const std::vector<PassCase> cases{
      {"一百美元", "US$100"},
      {"三千元", "¥3000"},
      {"三万元", "¥3万"},
      {"三万零元", "¥3万"},
      {"一百万元", "¥100万"},
      {"三万零五百元", "¥30500"},
      {"三点五元", "¥3.5"},
      {"三点五万日元", "JPY¥3.5万"},
      {"两元", "¥2"},
      {"一百五元", "¥150"},
      {"五十印度卢比", "₹50"},
      {"二十欧元和十英镑", "€20和£10"},
      {"一千韩元", "₩1000"},
      {"花了三百元买了两本书", "花了¥300买了两本书"},
      // Spoken values: 亿 before 万, and 亿 closing a decimal amount.
      {"三亿五千万元", "¥350000000"},
      {"三点五亿元", "¥3.5亿"},
      // Era words and currency words without an amount stay.
      {"公元", "公元"},
      {"纪元", "纪元"},
      {"美元汇率", "美元汇率"},
      {"元旦", "元旦"},
      // An amount that cannot be written stays as it was said.
      {"二〇二四元", "二〇二四元"},
      {"三点元", "三点元"},
      {"点五元", "点五元"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(textnorm::itn::zh::money::process(in), out) << in;
}
