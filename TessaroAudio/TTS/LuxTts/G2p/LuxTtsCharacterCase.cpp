/*
 * Classifies single user-perceived characters as upper case, lower case or letter. A lone ASCII
 * byte is judged by its range alone. Any other character is judged by ICU properties of its first
 * code point, plus a check that case mapping leaves it unchanged. Two helpers apply these tests to
 * whole texts split into characters by UnicodeText.
 */
#include "TessaroAudio/TTS/LuxTts/G2p/LuxTtsCharacterCase.h"

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/UnicodeText.h"

#include <unicode/uchar.h>

namespace tessaro::LuxTtsCharacterCase {
namespace {

bool isAsciiByte(char c) { return static_cast<unsigned char>(c) < 0x80; }

}  // namespace

bool isUppercase(std::string_view character) {
  // A single ASCII byte is decided by range, so digits and punctuation are neither upper nor lower
  // case.
  if (character.size() == 1 && isAsciiByte(character[0])) return character[0] >= 'A' && character[0] <= 'Z';
  const auto first = static_cast<UChar32>(UnicodeText::firstCodePoint(character));
  if (u_hasBinaryProperty(first, UCHAR_UPPERCASE)) return true;
  // A cased code point without the Uppercase property still counts when upper-casing the whole
  // character returns it unchanged.
  return u_hasBinaryProperty(first, UCHAR_CASED) && UnicodeText::uppercased(character) == character;
}

bool isLowercase(std::string_view character) {
  if (character.size() == 1 && isAsciiByte(character[0])) return character[0] >= 'a' && character[0] <= 'z';
  const auto first = static_cast<UChar32>(UnicodeText::firstCodePoint(character));
  if (u_hasBinaryProperty(first, UCHAR_LOWERCASE)) return true;
  return u_hasBinaryProperty(first, UCHAR_CASED) && UnicodeText::lowercased(character) == character;
}

bool isLetter(std::string_view character) {
  // An empty text is not a letter; a multi-byte character is judged only by its first code point.
  if (character.empty()) return false;
  if (character.size() == 1 && isAsciiByte(character[0])) {
    const char c = character[0];
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  }
  return UnicodeText::isLetter(UnicodeText::firstCodePoint(character));
}

bool hasSeveralCharacters(std::string_view text) {
  // Fewer than two bytes cannot hold two characters, so the boundary scan is skipped.
  if (text.size() < 2) return false;
  return UnicodeText::characterBoundaries(text).size() > 2;
}

bool isAllLetters(std::string_view text) {
  if (text.empty()) return false;
  // Each character is checked with isLetter, so one digit or mark makes the whole text fail.
  for (const auto character : UnicodeText::characters(text)) {
    if (!isLetter(character)) return false;
  }
  return true;
}

}  // namespace tessaro::LuxTtsCharacterCase
