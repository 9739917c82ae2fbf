#pragma once

// The telephone reading every language shares: the digit groups the writer
// separated, each spoken digit by digit, an optional leading "+" spoken as
// the language's plus word.

#include "textnorm/src/tn/NumberText.h"

#include <optional>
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

// A telephone number: at least seven ASCII digits, at least one separator,
// nothing but digits, separators and "+".
std::optional<std::string> read_phone_number(std::string_view text, std::string_view plus_word,
                                             const DigitWords& words);

// As read_phone_number, only where the digits can be no count, version or
// span: a plus sign, an area code in brackets, a leading 0 or three groups
// or more, beginning and ending with a digit (or the plus sign and the
// bracket); nothing for a number grouped in thousands ("1.500.000",
// "912 345 678"), for two groups ("2020-2021" is a span of years) or for
// runs of digits joined by full stops alone that do not begin with "0"
// ("192.168.1.1" is said with its points).
std::optional<std::string> read_phone_number_on_evidence(std::string_view text, std::string_view plus_word,
                                                         const DigitWords& words);

}  // namespace textnorm::tn
