/*
 * Builds identifiers from sixteen bytes. Random ones get their version and variant bits forced,
 * parsed ones come from 32 hex digits split by dashes, and formatting writes them back in upper
 * case.
 */
#include "platform/core/UUID.h"

#include <random>

namespace platform {
namespace {

constexpr bool isDashPosition(std::size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

UUID UUID::random() {
  // One generator per thread, seeded once from random_device. Each call draws two 64-bit values
  // and stores each one low byte first.
  thread_local std::mt19937_64 generator{std::random_device{}()};
  Bytes bytes{};
  for (int half = 0; half < 2; ++half) {
    const std::uint64_t bits = generator();
    for (int k = 0; k < 8; ++k) bytes[half * 8 + k] = static_cast<std::uint8_t>(bits >> (8 * k));
  }
  // Keeps the low nibble and sets the high nibble to 4, so 0xA7 becomes 0x47. Byte 8 keeps its low
  // six bits and gets 10 on top, so 0xFF becomes 0xBF.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  return UUID(bytes);
}

std::optional<UUID> UUID::parse(std::string_view text) {
  if (text.size() != 36) return std::nullopt;
  Bytes bytes{};
  std::size_t nibble = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (isDashPosition(i)) {
      if (text[i] != '-') return std::nullopt;
      continue;
    }
    const int value = hexValue(text[i]);
    if (value < 0) return std::nullopt;
    // Even nibbles fill the high half of a byte and odd ones the low half, so "1f" becomes 0x1F.
    bytes[nibble / 2] = static_cast<std::uint8_t>(bytes[nibble / 2] | (nibble % 2 == 0 ? value << 4 : value));
    ++nibble;
  }
  return UUID(bytes);
}

std::string UUID::uuidString() const {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(36);
  for (std::size_t i = 0; i < bytes_.size(); ++i) {
    // Dashes before bytes 4, 6, 8 and 10 land at text positions 8, 13, 18 and 23, the positions
    // parse checks.
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += hex[bytes_[i] >> 4];
    out += hex[bytes_[i] & 0x0F];
  }
  return out;
}

}  // namespace platform
