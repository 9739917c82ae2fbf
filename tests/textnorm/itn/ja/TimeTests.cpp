#include "tests/textnorm/itn/PassCase.h"
#include "textnorm/src/itn/ja/Passes.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ItnJaTime, WritesHoursAndMinutes) {
  const std::vector<PassCase> cases{
      {"十時三十分", "10時30分"},
      {"零時", "0時"},
      {"三時五分", "3時5分"},
      {"三時間", "3時間"},
      // A fraction the fraction pass did not take keeps its 分.
      {"三分の一", "三分の一"},
      {"三分の一と五分", "三分の一と5分"},
      {"時分", "時分"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(textnorm::itn::ja::time::process(in), out) << in;
}
