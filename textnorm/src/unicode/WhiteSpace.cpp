#include "textnorm/src/unicode/WhiteSpace.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace textnorm::unicode {

namespace {

const uint8_t* bytesOf(std::string_view text) { return reinterpret_cast<const uint8_t*>(text.data()); }

// The byte length of the white-space character starting at `i`, or 0.
int32_t whiteSpaceAt(std::string_view text, int32_t i) {
  int32_t next = i;
  UChar32 c;
  U8_NEXT(bytesOf(text), next, static_cast<int32_t>(text.size()), c);
  return c >= 0 && isWhiteSpace(static_cast<char32_t>(c)) ? next - i : 0;
}

// The byte length of the white-space character ending just before `end`, or 0.
int32_t whiteSpaceBefore(std::string_view text, int32_t end) {
  int32_t start = end;
  UChar32 c;
  U8_PREV(bytesOf(text), 0, start, c);
  return c >= 0 && isWhiteSpace(static_cast<char32_t>(c)) ? end - start : 0;
}

}  // namespace

std::size_t whiteSpaceLengthAt(std::string_view text, std::size_t at) {
  if (at >= text.size()) return 0;
  // A character never reaches past its fourth byte: the rest of a long text
  // is not looked at.
  const std::string_view rest = text.substr(at, 4);
  return static_cast<std::size_t>(whiteSpaceAt(rest, 0));
}

bool isWhiteSpace(char32_t c) {
  // ASCII, which the sentence drivers test for every byte, without the
  // property tables: tab to carriage return, and space.
  if (c < 0x80) return (c >= 0x09 && c <= 0x0D) || c == 0x20;
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
}

std::string_view trim(std::string_view text) {
  int32_t begin = 0;
  auto end = static_cast<int32_t>(text.size());
  while (begin < end) {
    int32_t width = whiteSpaceAt(text, begin);
    if (width == 0) break;
    begin += width;
  }
  while (end > begin) {
    int32_t width = whiteSpaceBefore(text, end);
    if (width == 0) break;
    end -= width;
  }
  return text.substr(static_cast<size_t>(begin), static_cast<size_t>(end - begin));
}

std::vector<std::string_view> splitWhiteSpace(std::string_view text) {
  std::vector<std::string_view> words;
  const auto length = static_cast<int32_t>(text.size());
  int32_t i = 0;
  int32_t wordStart = -1;
  while (i < length) {
    int32_t width = whiteSpaceAt(text, i);
    if (width > 0) {
      if (wordStart >= 0) words.push_back(text.substr(wordStart, i - wordStart));
      wordStart = -1;
      i += width;
      continue;
    }
    if (wordStart < 0) wordStart = i;
    UChar32 c;
    U8_NEXT(bytesOf(text), i, length, c);
  }
  if (wordStart >= 0) words.push_back(text.substr(wordStart));
  return words;
}

}  // namespace textnorm::unicode
