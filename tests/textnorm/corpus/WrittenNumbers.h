#pragma once
// The numbers written in a text, as values whose format is set aside:
// "1,000", "1000" and "01000" are one value, as are "2.50" and "2.5".

#include <string>
#include <string_view>
#include <vector>

namespace textnorm::corpus {

struct WrittenNumber {
  std::string value;   // digits, at most one decimal point, no leading or trailing zeros
  // The value the written form names as well, or empty: times the scale word
  // after it ("5 million"), or in cents for a dollar amount under one
  // ("$0.60" is 60).
  std::string alternative;
};

// Every run of digits (with thousands commas and a decimal part) in text,
// but the zero minutes or seconds of a clock time.
std::vector<WrittenNumber> writtenNumbers(std::string_view text);

// The values of the Roman numerals in text: words of two or more numeral
// letters in capitals spelled as numerals are ("XII", "II"; not "CIVIL"),
// and a lone "I", "V" or "X" after a capitalised word ("War I", "Henry V").
std::vector<std::string> romanNumeralValues(std::string_view text);

}  // namespace textnorm::corpus
