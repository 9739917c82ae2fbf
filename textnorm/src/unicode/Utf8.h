#pragma once

// UTF-8 text as the library receives and returns it: validation at the C
// boundary, lossy decoding of grammar output, and access by character
// (Unicode scalar value) for the parsers that walk a text one character at a
// time. Every function is reentrant.

#include <string>
#include <string_view>

namespace textnorm::unicode {

// True when `bytes` is well-formed UTF-8: no truncated, overlong or surrogate
// sequence and nothing above U+10FFFF. A NUL byte is well-formed.
bool isValidUtf8(std::string_view bytes);

// `bytes` with every ill-formed sequence replaced by U+FFFD, one replacement
// per maximal ill-formed subpart.
std::string decodeLossy(std::string_view bytes);

// The characters of well-formed UTF-8 text (ill-formed sequences become U+FFFD).
std::u32string toCodePoints(std::string_view text);

// Appends the UTF-8 encoding of `c`; a surrogate or a value above U+10FFFF
// appends U+FFFD.
void appendUtf8(std::string& out, char32_t c);

std::string toUtf8(std::u32string_view characters);

}  // namespace textnorm::unicode
