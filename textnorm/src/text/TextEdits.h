#pragma once

// Plain byte-level edits of UTF-8 text that the drivers and taggers share.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace textnorm::edit {

// Every occurrence of `from` (non-empty) replaced by `to`, occurrences found
// left to right in the original text without overlapping.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to);

// Every run of two or more spaces (U+0020 only) made one space.
std::string collapseSpaces(std::string_view text);

// A-Z made a-z (asciiLower) or a-z made A-Z (asciiUpper); every other byte,
// including each byte of a multi-byte character, is kept as it is.
std::string asciiLower(std::string_view text);
std::string asciiUpper(std::string_view text);

// Whether `word`, with A-Z read as a-z, is one of `lowerCaseWords`.
bool isListedInAnyCase(std::span<const std::string_view> lowerCaseWords, std::string_view word);

// The pieces between the marks, empty ones included: "a::b" split at ':' is
// "a", "", "b"; text without a mark is one piece.
std::vector<std::string_view> splitAt(std::string_view text, char mark);

// The pieces joined with `separator` between them.
std::string join(std::span<const std::string_view> pieces, std::string_view separator);

// `text` without every leading (stripPrefixes) or trailing (stripSuffixes)
// repetition of `affix` (non-empty): "ab" stripped of the suffix "b" twice
// over in "abbb" is "a".
std::string_view stripPrefixes(std::string_view text, std::string_view affix);
std::string_view stripSuffixes(std::string_view text, std::string_view affix);

}  // namespace textnorm::edit
