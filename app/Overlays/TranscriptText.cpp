/*
 * Tests and trims UTF-8 text by the Unicode White_Space property, decoding one code point at a
 * time with ICU, and counts words and rejoins ranges over the grapheme clusters from
 * Graphemes::split. Trimming steps forward by decoded code points; backward, it finds a lead byte
 * and decodes forward again to check that the sequence ends where expected.
 */
#include "app/Overlays/TranscriptText.h"

#include "app/Engines/Graphemes.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>

namespace tolvane::TranscriptText {
namespace {

// The code point at byte `at`, and where the next one starts; a malformed
// sequence reads as U+FFFD, which is not white space.
UChar32 codePointAt(std::string_view text, std::size_t& at) {
  UChar32 c = 0;
  auto i = static_cast<int32_t>(at);
  U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), i, static_cast<int32_t>(text.size()), c);
  // U8_NEXT advances at least one byte when at is inside the text, so loops built on this call
  // always make progress, even on malformed bytes.
  at = static_cast<std::size_t>(i);
  return c < 0 ? 0xFFFD : c;
}

// The byte where the code point ending at `end` starts.
std::size_t previousStart(std::string_view text, std::size_t end) {
  std::size_t start = end - 1;
  while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80 && end - start < 4) --start;
  return start;
}

bool isSpace(UChar32 c) { return u_hasBinaryProperty(c, UCHAR_WHITE_SPACE) != 0; }

}  // namespace

bool isWhitespace(std::string_view character) {
  if (character.empty()) return false;
  std::size_t at = 0;
  return isSpace(codePointAt(character, at));
}

std::string trimmed(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t next = begin;
    if (!isSpace(codePointAt(text, next))) break;
    begin = next;
  }
  std::size_t end = text.size();
  while (end > begin) {
    const std::size_t start = previousStart(text, end);
    std::size_t probe = start;
    const UChar32 c = codePointAt(text, probe);
    // If decoding from start does not end exactly at end, the tail is malformed; trimming stops
    // there rather than cut into it.
    if (probe != end || !isSpace(c)) break;
    end = start;
  }
  return std::string(text.substr(begin, end - begin));
}

// Example: "  hi  there" counts 2, and empty or all-space text counts 0, because a word is counted
// only on a non-space cluster that follows a space or the start.
std::size_t wordCount(std::string_view text) {
  std::size_t words = 0;
  bool inWord = false;
  for (const auto character : Graphemes::split(text)) {
    const bool space = isWhitespace(character);
    if (!space && !inWord) ++words;
    inWord = !space;
  }
  return words;
}

std::vector<std::string_view> characters(std::string_view text) { return Graphemes::split(text); }

std::string joined(const std::vector<std::string_view>& characters, std::size_t from, std::size_t to) {
  std::string result;
  // Only to is clamped; a from at or past to gives an empty string.
  to = std::min(to, characters.size());
  for (std::size_t i = from; i < to; ++i) result.append(characters[i]);
  return result;
}

}  // namespace tolvane::TranscriptText
