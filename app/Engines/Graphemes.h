#pragma once
// User-perceived characters (extended grapheme clusters) of UTF-8 text: the
// unit in which transcripts and dictionary terms are walked and measured, so
// that "é" written with a combining accent or a flag emoji counts as one
// character, as the user sees it.

#include <cstddef>
#include <string_view>
#include <vector>

namespace tolvane::Graphemes {

// The clusters of `utf8`, in order, as views into it. Malformed UTF-8 bytes
// form clusters of their own. Thread-safe.
std::vector<std::string_view> split(std::string_view utf8);

// The number of clusters of `utf8`. Thread-safe.
std::size_t count(std::string_view utf8);

}  // namespace tolvane::Graphemes
