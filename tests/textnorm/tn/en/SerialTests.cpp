/*
 * Checks serial::parse on codes mixing letters, digits and symbols.
 */
#include "textnorm/src/tn/en/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace en = textnorm::tn::en;

// Letters stay as written and digits are read either as a whole number or digit by digit: "2024"
// as a number, but "12345" and "0042" digit by digit. A "#" before digits reads "number" and
// before a letter "hash". Decimals, blanks, letters alone and digit runs too long to hold are
// refused.
TEST(SerialTagger, ReadsCodesOfLettersDigitsAndSymbols) {
  const std::vector<TaggerCase> cases{
      {"B747", "B seven four seven"},
      {"ABC-123", "ABC-one hundred twenty three"},
      {"#42", "number forty two"},
      {"A#1", "A number one"},
      {"#A1", "hash A one"},
      {"A4", "A four"},
      {"MP3", "MP three"},
      {"COVID19", "COVID nineteen"},
      {"A300", "A three hundred"},
      {"F16", "F sixteen"},
      {"R2D2", "R two D two"},
      {"AB-12-CD", "AB-twelve-CD"},
      {"2024", "two thousand twenty four"},
      {"12345", "one two three four five"},
      {"0042", "zero zero four two"},
      {"-5", "-five"},
      {"5/m", "five per M"},
      {"\u20AC5", "euro five"},
      {"A1", std::nullopt},
      {"XY2", std::nullopt},
      {"3.5", std::nullopt},
      {"A 1", std::nullopt},
      {"ABC", std::nullopt},
      {"X90000000000000000000", std::nullopt},
      {"99999999999999999999/m", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(en::serial::parse(c.input), c.spoken) << c.input;
}
