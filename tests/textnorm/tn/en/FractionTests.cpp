#include "textnorm/src/tn/en/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace en = textnorm::tn::en;

TEST(FractionTagger, ReadsSimpleAndMixedFractions) {
  const std::vector<TaggerCase> cases{
      {"1/2", "one half"},
      {"3/4", "three quarters"},
      {"2/3", "two thirds"},
      {"5/8", "five eighths"},
      {"1/10", "one tenth"},
      {"1/21", "one twenty first"},
      {"3/5", "three fifths"},
      {"7/10", "seven tenths"},
      {"3/16", "three sixteenths"},
      {"5/64", "five sixty fourths"},
      {"5/1", "five over one"},
      {"1/1", "one over one"},
      {"0/5", "zero fifths"},
      {"-1/2", "minus one half"},
      {"-1/8", "minus one eighth"},
      {"-3/4", "minus three quarters"},
      {"1/3rd", "one third"},
      {"1/2nd", "one half"},
      {"3 / 4", "three quarters"},
      {"1 1/2", "one and a half"},
      {"2 3/4", "two and three quarters"},
      {"2 1/4", "two and one quarter"},
      {"1/0", "one zeroth"},
      {"1/2 cup", std::nullopt},
      {"a/b", std::nullopt},
      {"12", std::nullopt},
      {"1/", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(en::fraction::parse(c.input), c.spoken) << c.input;
}

// A decimal over a count is a score out of it; a decimal under the slash
// is read by no rule.
TEST(FractionTagger, ReadsADecimalOverACountAsAScore) {
  const std::vector<TaggerCase> cases{
      {"4.5/5", "four point five out of five"},
      {"9.5/10", "nine point five out of ten"},
      {"0.5/5", "zero point five out of five"},
      {"4.5 / 5", "four point five out of five"},
      {"4.5/05", std::nullopt},
      {"4/5.5", std::nullopt},
      {"4.5/", std::nullopt},
      {"4.5.1/5", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(en::fraction::parse(c.input), c.spoken) << c.input;
}

// A count over fifths or smaller parts that is no sure share of a whole is
// two numbers, with "over" where their words would be heard as one other
// number; halves, thirds, quarters, one part, less than one in fifths to
// tenths or in sixteenths to sixty-fourths, and mixed numbers stay
// fractions.
TEST(FractionTagger, ReadsACountThatIsNoSureShareAsTwoNumbers) {
  const std::vector<TaggerCase> cases{
      {"24/7", "twenty four seven"},
      {"50/50", "fifty fifty"},
      {"20/20", "twenty twenty"},
      {"16/9", "sixteen nine"},
      {"100/100", "one hundred one hundred"},
      {"5/5", "five five"},
      {"24 / 7", "twenty four seven"},
      {"101/7", "one hundred and one seven"},
      {"110/5", "one hundred and ten five"},
      {"2000/1001", "two thousand one thousand one"},
      {"20/7", "twenty over seven"},
      {"120/5", "one hundred and twenty over five"},
      {"100/99", "one hundred over ninety nine"},
      {"1100/50", "one thousand one hundred over fifty"},
      {"1000/999", "one thousand over nine hundred and ninety nine"},
      {"123456/7", "one two three four five six over seven"},
      {"9/11", "nine eleven"},
      {"7/11", "seven eleven"},
      {"2/21", "two twenty one"},
      {"11/12", "eleven twelve"},
      {"99/100", "ninety nine one hundred"},
      {"15/16", "fifteen sixteenths"},
      {"1/12", "one twelfth"},
      {"4/5", "four fifths"},
      {"9/10", "nine tenths"},
      {"4/4", "four quarters"},
      {"3/2", "three halves"},
      {"5/4", "five quarters"},
      {"7/3", "seven thirds"},
      {"5/1", "five over one"},
      {"24/7th", "twenty four sevenths"},
      {"-24/7", "minus twenty four sevenths"},
      {"2 7/5", "two and seven fifths"},
      {"1 24/7", "one and twenty four sevenths"},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(en::fraction::parse(c.input), c.spoken) << c.input;
}
