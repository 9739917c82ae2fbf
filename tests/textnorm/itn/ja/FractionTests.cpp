#include "tests/textnorm/itn/PassCase.h"
#include "textnorm/src/itn/ja/Passes.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ItnJaFraction, RewritesPlainMixedAndNegativeFractions) {
  const std::vector<PassCase> cases{
      {"三分の二", "2/3"},
      // A numerator with decimals is read whole, not as 8/10点五.
      {"十分の八点五", "8.5/10"},
      {"マイナス三分の二", "-2/3"},
      {"一と三分の二", "1 2/3"},
      {"マイナス一と三分の二", "-1 2/3"},
      {"二荷三分の一", "2 1/3"},
      {"百分の一", "1/100"},
      {"水は三分の一です", "水は1/3です"},
      {"三分の一と四分の三", "1/3と3/4"},
      // The separator must end the text before the denominator.
      {"二と言う三分の一", "二と言う1/3"},
      // A whole number that does not read leaves a plain fraction.
      {"一一と三分の二", "一一と2/3"},
      // A part missing or not reading: unchanged.
      {"三分の", "三分の"},
      {"分の一", "分の一"},
      {"一一分の一", "一一分の一"},
      {"三分の一一", "三分の一一"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(textnorm::itn::ja::fraction::process(in), out) << in;
}
