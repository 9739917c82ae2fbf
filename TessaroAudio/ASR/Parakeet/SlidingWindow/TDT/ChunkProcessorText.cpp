/*
 * Classifies and normalises UTF-8 token texts by Unicode general category with ICU. The category
 * tests first decode a text into code points, with each malformed sequence replaced by U+FFFD, and
 * then check or rebuild it. The word-marker helpers compare raw bytes only and decode nothing.
 */
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/ChunkProcessorText.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <vector>

namespace tessaro::ChunkProcessorText {
namespace {

constexpr std::string_view wordMarker = "\xE2\x96\x81";  // U+2581

// U8_NEXT always moves i past at least one byte and sets c negative for a malformed sequence, so
// the loop ends and every bad sequence becomes one replacement point.
std::vector<UChar32> codePoints(std::string_view text) {
  std::vector<UChar32> points;
  int32_t i = 0;
  const auto length = static_cast<int32_t>(text.size());
  while (i < length) {
    UChar32 c;
    U8_NEXT(text.data(), i, length, c);
    points.push_back(c < 0 ? 0xFFFD : c);
  }
  return points;
}

bool isPunctuationOrSymbol(UChar32 c) {
  const auto mask = U_GET_GC_MASK(c);
  return (mask & (U_GC_P_MASK | U_GC_S_MASK)) != 0;
}

bool isPunctuationOrWhitespace(UChar32 c) {
  return (U_GET_GC_MASK(c) & U_GC_P_MASK) != 0 || u_isUWhiteSpace(c);
}

}  // namespace

std::string_view withoutWordMarker(std::string_view text) {
  // Only one marker is removed, and "▁" is checked before a space, so "▁▁a" becomes "▁a".
  if (text.starts_with(wordMarker)) return text.substr(wordMarker.size());
  if (text.starts_with(' ')) return text.substr(1);
  return text;
}

bool startsWord(std::string_view text) { return text.starts_with(wordMarker) || text.starts_with(' '); }

bool isPunctuationOrSymbolOnly(std::string_view text) {
  // The empty text is never punctuation-only, even though the loop below would vacuously accept
  // it.
  if (text.empty()) return false;
  for (UChar32 c : codePoints(text))
    if (!isPunctuationOrSymbol(c)) return false;
  return true;
}

std::string lowercased(std::string_view text) {
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  // The root locale applies no language-specific casing rules, so the same token lowercases the
  // same way whatever the recording's language.
  unicode.toLower(icu::Locale::getRoot());
  std::string result;
  unicode.toUTF8String(result);
  return result;
}

std::string trimPunctuationAndWhitespace(std::string_view text) {
  const std::vector<UChar32> points = codePoints(text);
  // Both ends move inward and begin never passes end, so a text made only of punctuation and white
  // space yields "".
  std::size_t begin = 0;
  std::size_t end = points.size();
  while (begin < end && isPunctuationOrWhitespace(points[begin])) ++begin;
  while (end > begin && isPunctuationOrWhitespace(points[end - 1])) --end;
  icu::UnicodeString kept;
  for (std::size_t i = begin; i < end; ++i) kept.append(points[i]);
  std::string result;
  kept.toUTF8String(result);
  return result;
}

bool startsWithLetter(std::string_view text) {
  const std::vector<UChar32> points = codePoints(text);
  // An empty or undecodable-first text gives false.
  return !points.empty() && (U_GET_GC_MASK(points.front()) & U_GC_L_MASK) != 0;
}

}  // namespace tessaro::ChunkProcessorText
