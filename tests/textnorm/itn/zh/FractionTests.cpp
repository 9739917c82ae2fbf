#include "tests/textnorm/itn/PassCase.h"
#include "textnorm/src/itn/zh/Passes.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ItnZhFraction, RewritesPlainAndMixedFractions) {
  const std::vector<PassCase> cases{
      {"三分之二", "2/3"},
      {"二又三分之一", "2又1/3"},
      {"百分之五十", "50/100"},
      {"百分之一百五", "150/100"},
      {"他吃了三分之一的蛋糕", "他吃了1/3的蛋糕"},
      {"三分之一和四分之三", "1/3和3/4"},
      // A numerator with decimals is read whole, not as 8/10点五.
      {"评分十分之八点五", "评分8.5/10"},
      // 又 with no whole number before it leaves a plain fraction.
      {"又三分之一", "又1/3"},
      {"二〇又三分之一", "二〇又1/3"},
      // A part missing or not reading: unchanged.
      {"三分之", "三分之"},
      {"分之一", "分之一"},
      {"二〇分之一", "二〇分之一"},
      {"三分之一一", "三分之一一"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(textnorm::itn::zh::fraction::process(in), out) << in;
}
