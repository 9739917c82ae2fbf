#pragma once
// Unicode helpers shared by the refinement steps. Text is UTF-8 throughout;
// invalid sequences are read as U+FFFD.

#include <cstddef>
#include <string>
#include <string_view>

namespace tolvane::unicode {

// The text without white space and line breaks (Unicode White_Space) at both ends.
std::string trimmedWhitespace(std::string_view text);

// Number of user-perceived characters (extended grapheme clusters).
std::size_t characterCount(std::string_view text);

// Full Unicode lower-casing, independent of the user's locale.
std::string lowercased(std::string_view text);

// Canonical composition (NFC), so that canonically equivalent texts are equal bytes.
std::string composed(std::string_view text);

// Every occurrence of `target` that begins and ends on a word boundary of
// `text` (Unicode word boundaries) replaced by `replacement`, matched without
// regard to case (Unicode simple case folding, code point by code point),
// scanning left to right and never re-scanning inserted text. So "cat" leaves
// "concatenate" alone. An empty target changes nothing.
std::string replacingWholeWords(std::string_view text, std::string_view target, std::string_view replacement);

// Every occurrence of `target` removed, matched exactly (byte for byte).
void removeAll(std::string& text, std::string_view target);

}  // namespace tolvane::unicode
