#pragma once
// The numbers written in a text, as values whose format is set aside:
// "1,000", "1000" and "01000" are one value, as are "2.50" and "2.5".

#include <string>
#include <string_view>
#include <vector>

namespace textnorm::corpus {

struct WrittenNumber {
  std::string value;   // digits, at most one decimal point, no leading or trailing zeros
  std::size_t position = 0;  // of its first character in the text
  // The value the written form names as well, or empty: times the scale word
  // after it ("5 million"), or in cents for a dollar amount under one
  // ("$0.60" is 60).
  std::string alternative;
  // For digits around marks, the values of the groups between them: a
  // decimal mark may be a time's ("8.30 Uhr"), a date's ("24.12.") or a
  // version's, and a group mark may part a list, each said as numbers of
  // their own.
  std::vector<std::string> parts;
  // Every digit as written, marks left out ("0394160", "2718" for "2.718"):
  // a code or a long number said digit by digit may be written back in
  // groups of other sizes.
  std::string digits;
};

// How a language marks the thousands and the decimals of a written number.
// A group mark joins thousands only before exactly three digits; in German
// and Spanish a point elsewhere stands between the whole and the decimal
// digits as the comma does ("2.5" is two point five there too), while an
// English comma elsewhere parts two numbers ("1,2,3").
struct NumberMarks {
  char group = ',';
  char decimal = '.';
  bool groupElsewhereIsDecimal = false;
};
inline constexpr NumberMarks kEnglishMarks{',', '.', false};
inline constexpr NumberMarks kGermanAndSpanishMarks{'.', ',', true};

// Every run of digits (with thousands marks and a decimal part) in text,
// but the zero minutes or seconds of a clock time.
std::vector<WrittenNumber> writtenNumbers(std::string_view text, NumberMarks marks = kEnglishMarks);

// The Roman numerals in text, as values: words of two or more numeral
// letters in capitals spelled as numerals are ("XII", "II"; not "CIVIL"),
// and a lone "I", "V" or "X" after a capitalised word ("War I", "Henry V").
std::vector<WrittenNumber> romanNumerals(std::string_view text);

}  // namespace textnorm::corpus
