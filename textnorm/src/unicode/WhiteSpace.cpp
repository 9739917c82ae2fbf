#include "textnorm/src/unicode/WhiteSpace.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace textnorm::unicode {

namespace {

const uint8_t* bytesOf(std::string_view text) { return reinterpret_cast<const uint8_t*>(text.data()); }

// Most texts split into words are spans of a sentence, of a few words: room
// for them at once spares the vector's growing.
constexpr std::size_t kUsualWords = 16;

bool isAsciiWhiteSpace(uint8_t byte) { return (byte >= 0x09 && byte <= 0x0D) || byte == 0x20; }

// The character starting at `i` and where the next one starts, decoded
// once. ASCII, most of what the taggers read, needs no decoding.
struct Step {
  bool whiteSpace;
  int32_t next;
};

inline Step decodedStepAt(std::string_view text, int32_t i) {
  int32_t next = i;
  UChar32 c;
  U8_NEXT(bytesOf(text), next, static_cast<int32_t>(text.size()), c);
  return {c >= 0 && isWhiteSpace(static_cast<char32_t>(c)), next};
}

inline Step stepAt(std::string_view text, int32_t i) {
  const uint8_t byte = bytesOf(text)[i];
  if (byte < 0x80) return {isAsciiWhiteSpace(byte), i + 1};
  return decodedStepAt(text, i);
}

// The byte length of the white-space character starting at `i`, or 0.
int32_t whiteSpaceAt(std::string_view text, int32_t i) {
  const Step step = stepAt(text, i);
  return step.whiteSpace ? step.next - i : 0;
}

// The byte length of the white-space character ending just before `end`, or 0.
int32_t whiteSpaceBefore(std::string_view text, int32_t end) {
  const uint8_t byte = bytesOf(text)[end - 1];
  if (byte < 0x80) return isAsciiWhiteSpace(byte) ? 1 : 0;
  int32_t start = end;
  UChar32 c;
  U8_PREV(bytesOf(text), 0, start, c);
  return c >= 0 && isWhiteSpace(static_cast<char32_t>(c)) ? end - start : 0;
}

// Calls `word` with the begin and end of every word of `text`, in order.
template <typename OnWord>
void forEachWord(std::string_view text, OnWord&& word) {
  const auto length = static_cast<int32_t>(text.size());
  int32_t i = 0;
  int32_t wordStart = -1;
  while (i < length) {
    const Step step = stepAt(text, i);
    if (step.whiteSpace) {
      if (wordStart >= 0) word(wordStart, i);
      wordStart = -1;
    } else if (wordStart < 0) {
      wordStart = i;
    }
    i = step.next;
  }
  if (wordStart >= 0) word(wordStart, length);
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
  if (c < 0x80) return isAsciiWhiteSpace(static_cast<uint8_t>(c));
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
  words.reserve(kUsualWords);
  forEachWord(text, [&](int32_t begin, int32_t end) { words.push_back(text.substr(begin, end - begin)); });
  return words;
}

std::size_t countWords(std::string_view text) {
  std::size_t count = 0;
  forEachWord(text, [&count](int32_t, int32_t) { ++count; });
  return count;
}

bool containsWhiteSpace(std::string_view text) {
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    const Step step = stepAt(text, i);
    if (step.whiteSpace) return true;
    i = step.next;
  }
  return false;
}

}  // namespace textnorm::unicode
