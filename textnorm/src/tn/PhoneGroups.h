#pragma once

// The telephone reading every language shares: the digit groups the writer
// separated, each spoken digit by digit, an optional leading "+" spoken as
// the language's plus word.

#include "textnorm/src/tn/NumberText.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace textnorm::tn {

// The runs of ASCII digits between separators (space, "(", ")", "-", ".");
// runs of separators make no empty group, any other character is skipped
// without closing the group.
std::vector<std::string> split_phone_groups(std::string_view text);

// Each ASCII digit of `group` as its word, joined by single spaces.
std::string spell_digit_group(std::string_view group, const DigitWords& words);

// One way a language writes a number of its own network: the sizes of its
// digit groups in order ("333" for "612 345 678") and the digits the number
// may begin with.
struct PhoneGrouping {
  std::string_view group_sizes;
  std::string_view first_digits;
};

// What tells a language's telephone number from other digits ("1914-1918",
// "1.234.567"), beside a country code ("+49 …") and an area code in
// brackets ("(030) 1234567"), which every language takes: a national
// number whose first group begins with the trunk "0" ("030 1234567"), the
// language's own groupings, and three groups or more that group no count in
// thousands ("222-22-22"), written with spaces or hyphens.
struct PhoneShapes {
  bool trunk_zero = true;
  std::span<const PhoneGrouping> groupings;
};

// A telephone number: at least seven ASCII digits in at least two groups,
// nothing but digits, separators and a leading "+", beginning with a digit,
// "+" or an area code in brackets and ending with a digit, in a shape of
// `shapes`. Nothing otherwise: a mark around the digits is no part of them.
std::optional<std::string> read_phone_number(std::string_view text, std::string_view plus_word,
                                             const DigitWords& words, const PhoneShapes& shapes = {});

}  // namespace textnorm::tn
