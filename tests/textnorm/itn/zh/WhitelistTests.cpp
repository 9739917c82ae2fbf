#include "tests/textnorm/itn/PassCase.h"
#include "textnorm/src/itn/zh/Passes.h"

#include <gtest/gtest.h>

#include <vector>

// Longer phrases go first, so a phrase inside a longer one is not taken out
// of it.
TEST(ItnZhWhitelist, WritesAbbreviationsLongestPhraseFirst) {
  const std::vector<PassCase> cases{
      {"我的博士学位", "我的PhD学位"},
      {"脱氧核糖核酸和核糖核酸", "DNA和RNA"},
      {"研究生管理专业入学考试和美国研究生入学考试", "GMAT和GRE"},
      {"刷卡机坏了", "POS机坏了"},
      {"统一资源定位符", "URL"},
      {"自动取款机旁的首席执行官", "ATM旁的CEO"},
      {"博士博士", "PhDPhD"},
      {"今天天气很好", "今天天气很好"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(textnorm::itn::zh::whitelist::process(in), out) << in;
}
