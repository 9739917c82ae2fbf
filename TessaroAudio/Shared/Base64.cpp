/*
 * Decodes base64 in one pass: each alphabet character is folded into a 24-bit group, and every
 * four sextets give three bytes, while "=" is only counted and any other character is skipped.
 * After the loop, the leftover sextets and the padding count decide whether a short final group
 * adds one or two bytes or the input is rejected.
 */
#include "TessaroAudio/Shared/Base64.h"

#include <cstdint>

namespace tessaro {

namespace {

// The character's 6-bit value in the alphabet, or -1 for a character to skip.
int sextetOf(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::optional<std::string> decodeBase64IgnoringUnknownCharacters(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size() / 4 * 3);
  std::uint32_t group = 0;
  int filled = 0;   // sextets in the current group
  int padding = 0;  // "=" seen so far
  for (char c : text) {
    if (c == '=') {
      ++padding;
      continue;
    }
    const int sextet = sextetOf(c);
    if (sextet < 0) continue;
    if (padding > 0) return std::nullopt;  // data after padding
    group = (group << 6) | static_cast<std::uint32_t>(sextet);
    if (++filled == 4) {
      bytes.push_back(static_cast<char>((group >> 16) & 0xFF));
      bytes.push_back(static_cast<char>((group >> 8) & 0xFF));
      bytes.push_back(static_cast<char>(group & 0xFF));
      group = 0;
      filled = 0;
    }
  }
  // A last group of two or three sextets must be completed by padding.
  if (filled == 0 && padding == 0) return bytes;
  if (filled + padding != 4 || filled < 2) return std::nullopt;
  // Sextets 19 and 16 with two "=" give group 1232 and the single byte 1232 >> 4 = 77; a lone
  // sextet, or input made only of "=", fails the check above.
  if (filled == 2) {
    bytes.push_back(static_cast<char>((group >> 4) & 0xFF));
  } else {
    bytes.push_back(static_cast<char>((group >> 10) & 0xFF));
    bytes.push_back(static_cast<char>((group >> 2) & 0xFF));
  }
  return bytes;
}

}  // namespace tessaro
