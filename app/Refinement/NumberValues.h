#pragma once
// The values of the numbers in a run of guard tokens, written as digits
// ("200", "2.5") or spoken as English number words ("two hundred",
// "two point five"), so that a rewrite may change a number's form but not
// its value.

#include <optional>
#include <string>
#include <vector>

namespace tolvane::NumberValues {

// Canonical value of a token made of decimal digits and inner periods: no
// leading zeros in the whole part, no trailing zeros in a single fraction,
// ASCII digits. Absent when the token holds another kind of numeric
// character (a vulgar fraction, a Roman numeral).
std::optional<std::string> ofDigits(const std::string& token);

// True when every character of the token is a number or a period.
bool isNumericToken(const std::string& token);

// The canonical values of the numbers in `tokens`, in order: each numeric
// token and each maximal run of number words is one value; other tokens are
// skipped. Digit groups written "1,000,000" (tokens "1" "000" "000") count as
// one number. A numeric token whose value cannot be read is kept as itself
// behind a "#", so that it only equals the same token.
std::vector<std::string> in(const std::vector<std::string>& tokens);

}  // namespace tolvane::NumberValues
