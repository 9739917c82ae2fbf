/*
 * Decodes and encodes UTF-8 with ICU's macros. forEachCharacter is the one walker behind all three
 * readers. Validation stops at the first ill-formed subpart. Lossy decoding and code-point
 * conversion put U+FFFD in place of each subpart. appendUtf8 and toUtf8 encode back, replacing any
 * value that is not a scalar value.
 */
#include "textnorm/src/unicode/Utf8.h"

#include <unicode/utf8.h>

#include <cstdint>

namespace textnorm::unicode {

namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

// Walks `bytes` calling `onCharacter(c)` for each well-formed character and
// `onCharacter(U_SENTINEL)` for each maximal ill-formed subpart; stops early
// when the callback returns false.
template <typename OnCharacter>
void forEachCharacter(std::string_view bytes, OnCharacter onCharacter) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const auto length = static_cast<int64_t>(bytes.size());
  int64_t i = 0;
  while (i < length) {
    UChar32 c;
    U8_NEXT(data, i, length, c);
    if (!onCharacter(c)) return;
  }
}

}  // namespace

bool isValidUtf8(std::string_view bytes) {
  bool valid = true;
  forEachCharacter(bytes, [&](UChar32 c) {
    // The first negative value both marks the text invalid and stops the walk.
    valid = c >= 0;
    return valid;
  });
  return valid;
}

std::string decodeLossy(std::string_view bytes) {
  std::string out;
  // A guess of one output byte per input byte; a single bad byte becomes three bytes of U+FFFD, so
  // the string may still grow.
  out.reserve(bytes.size());
  forEachCharacter(bytes, [&](UChar32 c) {
    appendUtf8(out, c < 0 ? kReplacementCharacter : static_cast<char32_t>(c));
    return true;
  });
  return out;
}

std::u32string toCodePoints(std::string_view text) {
  std::u32string out;
  // Each character takes at least one byte, so this reserve is never too small.
  out.reserve(text.size());
  forEachCharacter(text, [&](UChar32 c) {
    out.push_back(c < 0 ? kReplacementCharacter : static_cast<char32_t>(c));
    return true;
  });
  return out;
}

void appendUtf8(std::string& out, char32_t c) {
  // U8_APPEND_UNSAFE checks nothing, so out-of-range values and surrogates are replaced first; the
  // buffer then always takes at most four bytes.
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacementCharacter;
  uint8_t buffer[4];
  int32_t length = 0;
  U8_APPEND_UNSAFE(buffer, length, static_cast<UChar32>(c));
  out.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(length));
}

std::string toUtf8(std::u32string_view characters) {
  std::string out;
  // One byte per character is a lower bound, and the string grows past it for non-ASCII text.
  out.reserve(characters.size());
  for (char32_t c : characters) appendUtf8(out, c);
  return out;
}

}  // namespace textnorm::unicode
