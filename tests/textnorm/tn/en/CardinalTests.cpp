/*
 * Checks the English cardinal reader, which turns a signed integer, with or without comma groups,
 * into words. Anything else gets nullopt.
 */
#include "textnorm/src/tn/en/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace en = textnorm::tn::en;

// Leading zeros spell each digit ("007"). Four ungrouped digits read as a count, but five are
// spelled singly. Commas that group thousands make one number. Other commas split a list, which
// may not carry a minus sign, end in a comma or hold an empty item. The top group is read as
// hundreds past nine, so 1,999,... still reads ("nineteen hundred ... quintillion") and 2,000,...
// is refused.
TEST(CardinalTagger, ReadsIntegersAndRefusesEverythingElse) {
  const std::vector<TaggerCase> cases{
      {"5", "five"},
      {"05", "zero five"},
      {"007", "zero zero seven"},
      {"1234", "one thousand two hundred and thirty four"},
      {"12345", "one two three four five"},
      {"12,345", "twelve thousand three hundred and forty five"},
      {"-12345", "minus twelve thousand three hundred and forty five"},
      {"1,234,567", "one million two hundred thirty four thousand five hundred and sixty seven"},
      // Commas that group no thousands part the numbers of a list.
      {"1,2,3", "one, two, three"},
      {"3,1", "three, one"},
      {"13,2,42,8", "thirteen, two, forty two, eight"},
      {"2000,000,00", "two thousand, zero zero zero, zero zero"},
      {"1234,567", "one thousand two hundred and thirty four, five hundred and sixty seven"},
      {"-3,1", std::nullopt},
      {"1,", std::nullopt},
      {"1,,2", std::nullopt},
      {"-0", "minus zero"},
      {"  42 ", "forty two"},
      {"1,999,999,999,999,999,999,999", "nineteen hundred ninety nine quintillion nine hundred ninety nine "
                                        "quadrillion nine hundred ninety nine trillion nine hundred ninety nine "
                                        "billion nine hundred ninety nine million nine hundred ninety nine thousand "
                                        "nine hundred and ninety nine"},
      // Past the "and" reading's range: no words of ours.
      {"2,000,000,000,000,000,000,000", std::nullopt},
      {"-2000000000000000000000", std::nullopt},
      {"1.5", std::nullopt},
      {"+5", std::nullopt},
      {"1/2", std::nullopt},
      {",", std::nullopt},
      {"", std::nullopt},
      {"--5", std::nullopt},
      {"5 5", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(en::cardinal::parse(c.input), c.spoken) << c.input;
}
