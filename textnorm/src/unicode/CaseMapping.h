#pragma once

// Case as the later taggers need it: full lower-casing in the root locale
// (language-independent: "İ" becomes "i̇", "ẞ" becomes "ß") and the upper-case
// letter test.

#include <string>
#include <string_view>

namespace textnorm::unicode {

// Full Unicode lower-casing of well-formed UTF-8 text; a character may change
// its length ("İ" → "i" + U+0307).
std::string toLowerFull(std::string_view text);

// True for the upper-case letters: A-Z and every other letter of the
// Uppercase_Letter category.
bool isUpperCase(char32_t c);

// True when the first character of `text` is an upper-case letter.
bool startsWithUpperCase(std::string_view text);

}  // namespace textnorm::unicode
