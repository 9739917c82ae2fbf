#pragma once
// The character-level rules the transcript panel and the failure notice share.
// Characters are user-perceived characters (Graphemes); white space is the
// Unicode White_Space property, line feeds included. Thread-safe.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::TranscriptText {

// True when `character` (one grapheme cluster) starts with a White_Space code point.
bool isWhitespace(std::string_view character);

// `text` without white space at either end.
std::string trimmed(std::string_view text);

// The number of maximal runs of characters that are not white space.
std::size_t wordCount(std::string_view text);

// The clusters of `text`, as views into it.
std::vector<std::string_view> characters(std::string_view text);
// The UTF-8 of clusters `from` up to (not including) `to`, which is clamped to their number.
std::string joined(const std::vector<std::string_view>& characters, std::size_t from, std::size_t to);

}  // namespace tolvane::TranscriptText
