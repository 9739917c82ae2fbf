#pragma once

// What the Chinese passes share: the numeral run before or after a place in
// a text of code points, a run written as plain digits, and a run of digit
// characters written one decimal digit each.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace textnorm::itn::zh {

// The start of the longest run of numeral characters that ends at `end`,
// looking no farther back than `floor`; `end` itself when there is none.
std::size_t runStartBefore(std::u32string_view s, std::size_t end, std::size_t floor = 0);
// The end of the longest run of numeral characters that starts at `start`.
std::size_t runEndAfter(std::u32string_view s, std::size_t start);
// The value of a numeral run as plain decimal digits; nothing when the run
// is empty or does not read.
std::optional<std::string> runDigits(std::u32string_view run);
// Each digit character of `chars` as its decimal digit, in order ("三一四"
// gives "314"); other characters are passed over.
std::string digitsOf(std::u32string_view chars);
// The end of the run of digit characters (no units or groups) from `start`.
std::size_t digitRunEnd(std::u32string_view s, std::size_t start);

}  // namespace textnorm::itn::zh
