#pragma once
// The numbers written with digits in a text, as values whose format is set
// aside: "1,000", "1000" and "01000" are one value, as are "2.50" and "2.5";
// a scale word after a number ("5 million") gives the value it names too.

#include <string>
#include <string_view>
#include <vector>

namespace textnorm::corpus {

struct WrittenNumber {
  std::string value;   // digits, at most one decimal point, no leading or trailing zeros
  std::string scaled;  // the value times the scale word after it; empty when none follows
};

// Every run of digits (with thousands commas and a decimal part) in text,
// but the zero minutes or seconds of a clock time.
std::vector<WrittenNumber> writtenNumbers(std::string_view text);

}  // namespace textnorm::corpus
