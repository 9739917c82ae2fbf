#pragma once
// The character classes the seam rules of the long-audio path look at, by
// Unicode general category, over UTF-8 token texts.

#include <string>
#include <string_view>

namespace tessaro::ChunkProcessorText {

// The token text without one leading word marker ("▁" or a space).
std::string_view withoutWordMarker(std::string_view text);
// The text begins with "▁" or a space.
bool startsWord(std::string_view text);
// Every character is punctuation (P*) or a symbol (S*); false for "".
bool isPunctuationOrSymbolOnly(std::string_view text);
// Full Unicode lower case (root locale).
std::string lowercased(std::string_view text);
// Punctuation and white space removed at both ends.
std::string trimPunctuationAndWhitespace(std::string_view text);
// The first character is a letter (L*).
bool startsWithLetter(std::string_view text);

}  // namespace tessaro::ChunkProcessorText
