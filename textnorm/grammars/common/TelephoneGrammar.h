#pragma once

// Telephone numbers of the languages beside English: the groups the writer
// separated, each digit spoken by its word, with a country code after a
// plus sign (digit by digit too) and, where the language has one, an
// extension (said as a number). The groups are spoken one after the other
// without a mark between them, so that a listener (and the language's reader
// of spoken numbers) hears one run of digits.
//
// The classifier keeps the digits as written, with one space between groups;
// the verbalizer says them. Digits are read in many places of a text, and a
// classifier that spelled them at once would follow every such reading with
// words of its own.

#include "textnorm/grammars/en/GrammarAlgebra.h"

#include <string>
#include <vector>

namespace textnorm::grammars {

struct TelephoneWords {
  // The words of the digits 0 to 9.
  std::vector<std::string> digits;
  // Said before the country code.
  std::string plus;
  // Said before an extension.
  std::string extension;
  // Reads the digits of an extension and writes their words; empty: the
  // language writes no extension.
  Fst extensionNumber;
  // National numbers whose first group is a 0 and an area code are read in
  // groups separated by spaces or slashes too ("030 1234567", "030/1234567").
  bool trunkPrefix = false;
  // Two groups of five digits after a space, the first beginning with 6 to 9
  // (a mobile number: "98765 43210").
  bool mobilePairs = false;
};

// The telephone token: `country_code` (its digits, without the plus sign),
// `number_part` (the other groups) and `extension` (its words). Only numbers
// of seven digits or more, whose groups show they are no other number: a
// leading plus sign, an area code in brackets, or groups joined by dashes
// that are neither a range of years nor a date.
Fst telephoneClass(const TelephoneWords& words);

// The verbalizer's reading of that token.
Fst telephoneReading(const TelephoneWords& words);

}  // namespace textnorm::grammars
