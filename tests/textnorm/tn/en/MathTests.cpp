/*
 * Checks the English math reader, which speaks an equation of integers, single letters or words
 * joined by +, -, * and /. The only words it supplies are "plus", "minus", "times", "divided by"
 * and "equals".
 */
#include "textnorm/src/tn/en/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace en = textnorm::tn::en;

// An equals sign is required, and "^", decimals and an integer too large to read each cause a
// refusal. A leading minus on a number is read as "minus".
TEST(MathTagger, ReadsIntegerEquations) {
  const std::vector<TaggerCase> cases{
      {"2+2=4", "two plus two equals four"},
      {"x * 3 = 12", "x times three equals twelve"},
      {"-5 + 3 = -2", "minus five plus three equals minus two"},
      {"3 = 3", "three equals three"},
      {"10/2=5", "ten divided by two equals five"},
      {"1+1", std::nullopt},
      {"2^3=8", std::nullopt},
      {"1.5=1.5", std::nullopt},
      {"99999999999999999999=1", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(en::math::parse(c.input), c.spoken) << c.input;
}

// A hyphen subtracts between numbers or single letters; between the pieces
// of a word it is the word's own.
TEST(MathTagger, AHyphenInsideAWordIsNoMinus) {
  // A hyphen becomes "minus" only between numbers or single letters. Inside a word such as "x-ray"
  // or "five-ism" it stays, and the number before it is still spelled out. "a-5b" joins a letter
  // to a term that is neither and is refused.
  const std::vector<TaggerCase> cases{
      {"10-5 = 5", "ten minus five equals five"},
      {"x-1 = y", "x minus one equals y"},
      {"a - b = c", "a minus b equals c"},
      {"-3 = x", "minus three equals x"},
      {"A quarter-ounce of fat = four pounds of fat", "A quarter-ounce of fat equals four pounds of fat"},
      {"2 + 2 = 5-ism", "two plus two equals five-ism"},
      {"1 debt = 1 Gramm-Rudman", "one debt equals one Gramm-Rudman"},
      {"x-ray = 5", "x-ray equals five"},
      {"a-5b = 2", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(en::math::parse(c.input), c.spoken) << c.input;
}
