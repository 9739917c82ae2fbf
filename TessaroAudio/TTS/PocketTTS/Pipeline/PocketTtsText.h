#pragma once
// Text helpers of the PocketTTS chunker and normalizer. Texts are UTF-8;
// "characters" are user-perceived characters (grapheme clusters), each kept
// as its own UTF-8 text. Ill-formed bytes read as U+FFFD.

#include "TessaroAudio/TTS/PocketTTS/PocketTtsLanguage.h"

#include <string>
#include <string_view>
#include <vector>

namespace tessaro::PocketTtsText {

std::vector<std::string> characters(std::string_view text);

// Spaces and tabs (space separators and U+0009) off both ends; line breaks stay.
std::string trimSpaces(std::string_view text);
// Also line breaks (U+000A to U+000D, U+0085, U+2028, U+2029).
std::string trimAllWhitespace(std::string_view text);
// Curly quotes straightened; for French also guillemets, and no-break and
// narrow no-break spaces become plain spaces.
std::string straightenQuotes(std::string_view text, PocketTtsLanguage language);
// Every run of white space (the White_Space property) becomes one space.
std::string collapseWhitespace(std::string_view text);
// Pieces between U+0020 characters, empty pieces dropped.
std::vector<std::string> splitAtSpaces(std::string_view text);
std::string joinWithSpaces(const std::vector<std::string>& words, std::size_t begin, std::size_t end);

// Properties of a character, read from its first scalar.
bool isNumeric(std::string_view character);
bool isLetter(std::string_view character);
bool isUppercase(std::string_view character);
// Full case mappings (one character may become several).
std::string lowercased(std::string_view text);
std::string uppercased(std::string_view text);

}  // namespace tessaro::PocketTtsText
