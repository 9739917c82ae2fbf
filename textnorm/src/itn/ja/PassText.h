#pragma once

// What the Japanese passes share: the numeral run before or after a place in
// a text of code points, a run written as plain digits, and the two rewrites
// that convert the run next to every occurrence of a word.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace textnorm::itn::ja {

// The start of the longest run of numeral characters that ends at `end`,
// looking no farther back than `floor`; `end` itself when there is none.
std::size_t runStartBefore(std::u32string_view s, std::size_t end, std::size_t floor = 0);
// The end of the longest run of numeral characters that starts at `start`.
std::size_t runEndAfter(std::u32string_view s, std::size_t start);
// The value of a numeral run as plain decimal digits; nothing when the run
// is empty or does not read.
std::optional<std::string> runDigits(std::u32string_view run);
// The text with the numeral run before every occurrence of `word` written
// as digits, except where `word` is followed by `unlessFollowedBy`.
std::u32string convertBefore(std::u32string_view s, std::u32string_view word,
                              std::u32string_view unlessFollowedBy = {});
// The text with the numeral run after every occurrence of `word` written as
// digits.
std::u32string convertAfter(std::u32string_view s, std::u32string_view word);
// `digits` (ASCII) appended to a text of code points.
void appendAscii(std::u32string& out, std::string_view digits);

}  // namespace textnorm::itn::ja
