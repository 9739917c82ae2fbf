// Numbers read from written text as values, whatever their format.

#include "tests/textnorm/corpus/WrittenNumbers.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace textnorm::corpus {
namespace {

// Each case lists every number in the text, in order, with its value and its alternative; an empty
// alternative means none. ".5 million" gives 0.5 with 500000, and "7 millionths" gets no
// alternative. "v.2" gives only 2, because the point after a letter does not start a decimal. In
// "09:00:00" only the 9 is left. "3.2.1" gives "3.2" and then "1".
TEST(WrittenNumbers, AreValuesWhateverTheirFormat) {
  struct Case {
    const char* text;
    std::vector<std::string> values;
    std::vector<std::string> alternatives;
  };
  const Case cases[] = {
      {"1,000 and 1000 and 01000", {"1000", "1000", "1000"}, {"", "", ""}},
      {"$2.50, 0.5 and 3.", {"2.5", "0.5", "3"}, {"", "", ""}},
      {"a full .5 mm, (.25) and .5 million, but v.2 and 1.5", {"0.5", "0.25", "0.5", "2", "1.5"},
       {"", "", "500000", "", ""}},
      {"$0.60, $0.05 and 0.60", {"0.6", "0.05", "0.6"}, {"60", "5", ""}},
      {"5 million, 1.25 billion, 2-thousand, 7 millionths", {"5", "1.25", "2", "7"},
       {"5000000", "1250000000", "2000", ""}},
      {"9:00 or 09:00:00, 0 or 00", {"9", "9", "0", "0"}, {"", "", "", ""}},
      {"10:30 on 12/25, 1,2,3 and 3.2.1", {"10", "30", "12", "25", "1", "2", "3", "3.2", "1"},
       {"", "", "", "", "", "", "", "", ""}},
      {"no digits", {}, {}},
  };
  // The values and alternatives are gathered into whole lists, so a failure prints the full list
  // for the text.
  for (const Case& c : cases) {
    std::vector<std::string> values;
    std::vector<std::string> alternatives;
    for (const WrittenNumber& number : writtenNumbers(c.text)) {
      values.push_back(number.value);
      alternatives.push_back(number.alternative);
    }
    EXPECT_EQ(values, c.values) << c.text;
    EXPECT_EQ(alternatives, c.alternatives) << c.text;
  }
}

// With German and Spanish marks, "12.500" is grouped because three digits follow the point, giving
// 12500 with parts 12 and 500. "2.5" has one digit after the point, so the point is read as a
// decimal. "1990" has no marks, so its parts are empty.
TEST(WrittenNumbers, GermanAndSpanishGroupWithAPointAndMarkDecimalsWithAComma) {
  struct Case {
    const char* text;
    std::vector<std::string> values;
    std::vector<std::vector<std::string>> parts;
  };
  const Case cases[] = {
      {"12.500 Menschen, 1.000.000 Euro", {"12500", "1000000"}, {{"12", "500"}, {"1", "0", "0"}}},
      {"1,5 Liter, 2.5 Prozent, 0,50 Euro", {"1.5", "2.5", "0.5"}, {{"1", "5"}, {"2", "5"}, {"0", "50"}}},
      {"um 8.30 Uhr am 24.12.1990", {"8.3", "24.12", "1990"}, {{"8", "30"}, {"24", "12"}, {}}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> values;
    std::vector<std::vector<std::string>> parts;
    for (const WrittenNumber& number : writtenNumbers(c.text, kGermanAndSpanishMarks)) {
      values.push_back(number.value);
      parts.push_back(number.parts);
    }
    EXPECT_EQ(values, c.values) << c.text;
    EXPECT_EQ(parts, c.parts) << c.text;
  }
}

// "CIVIL", "Mix" and "DIM" are not read as numerals. A lone "I" or "V" after a lower-case word or
// a semicolon gives nothing either.
TEST(WrittenNumbers, RomanNumeralsAreValuesToo) {
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"World War II, Section XII and Chapter XIV", {"2", "12", "14"}},
      {"World War I; Henry V, MCMXCIV", {"1", "5", "1994"}},
      {"I think, so I am; a V shape; CIVIL, Mix and DIM", {}},
  };
  for (const auto& [text, values] : cases) {
    std::vector<std::string> found;
    for (const WrittenNumber& numeral : romanNumerals(text)) found.push_back(numeral.value);
    EXPECT_EQ(found, values) << text;
  }
}

}  // namespace
}  // namespace textnorm::corpus
