#pragma once

// What the whole-text passes of the kanji and hanzi routes share: the run of
// numeral characters before or after a place in a text of code points, and
// the rewrites that write the run next to every occurrence of a word. Which
// characters are numerals, and how a run is written, is each language's own.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace textnorm::itn {

using IsNumeral = bool (*)(char32_t);
// A numeral run to its written form; nothing when the run does not read.
using WriteRun = std::optional<std::string> (*)(std::u32string_view);

// The start of the longest run of numerals that ends at `end`, looking no
// farther back than `floor`; `end` itself when there is none.
std::size_t runStartBefore(std::u32string_view s, std::size_t end, IsNumeral isNumeral, std::size_t floor = 0);
// The end of the longest run of numerals that starts at `start`.
std::size_t runEndAfter(std::u32string_view s, std::size_t start, IsNumeral isNumeral);
// The text with the run before every occurrence of `word` written, except
// where `word` is followed by `unlessFollowedBy`; a run that does not read
// stays.
std::u32string convertBefore(std::u32string_view s, std::u32string_view word, IsNumeral isNumeral, WriteRun write,
                             std::u32string_view unlessFollowedBy = {});
// The text with the run after every occurrence of `word` written.
std::u32string convertAfter(std::u32string_view s, std::u32string_view word, IsNumeral isNumeral, WriteRun write);
// UTF-8 `text` appended to a text of code points.
void appendText(std::u32string& out, std::string_view text);

}  // namespace textnorm::itn
