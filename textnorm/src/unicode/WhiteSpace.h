#pragma once

// White space as the library means it everywhere: the characters with the
// Unicode White_Space property (U+0009..U+000D, U+0020, U+0085, U+00A0,
// U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).

#include <cstddef>
#include <string_view>
#include <vector>

namespace textnorm::unicode {

bool isWhiteSpace(char32_t c);

// The byte length of the white-space character that starts at byte `at` of
// `text`, or 0 (also past the end, and for ill-formed UTF-8).
std::size_t whiteSpaceLengthAt(std::string_view text, std::size_t at);

// `text` without white space at either end; a view into `text`. Ill-formed
// UTF-8 is never trimmed.
std::string_view trim(std::string_view text);

// The words of `text`: the non-empty runs between runs of white space, as
// views into `text`.
std::vector<std::string_view> splitWhiteSpace(std::string_view text);

// The number of words splitWhiteSpace finds, without keeping them.
std::size_t countWords(std::string_view text);

// Whether `text` holds a white-space character anywhere; reads no farther
// than the first.
bool containsWhiteSpace(std::string_view text);

}  // namespace textnorm::unicode
