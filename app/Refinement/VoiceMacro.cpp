/*
 * Builds VoiceMacro values whose ids are upper-case UUID strings. An id is either generated by
 * newID or checked and normalized from the given text. JSON decoding goes through the checking
 * constructor, so a decoded macro cannot carry a malformed id.
 */
#include "app/Refinement/VoiceMacro.h"

#include <cctype>
#include <cstdint>
#include <optional>
#include <random>
#include <stdexcept>

namespace tolvane {
namespace {

// The upper-case standard form of a UUID written 8-4-4-4-12 in hexadecimal.
std::optional<std::string> canonicalUUID(const std::string& text) {
  // Requires length 36, dashes at 8, 13, 18 and 23, and hex digits elsewhere. Lower-case hex is
  // accepted and upper-cased; the version and variant bits are not checked.
  if (text.size() != 36) return std::nullopt;
  std::string out = text;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    const auto c = static_cast<unsigned char>(out[i]);
    if (dash ? c != '-' : !std::isxdigit(c)) return std::nullopt;
    out[i] = static_cast<char>(std::toupper(c));
  }
  return out;
}

}  // namespace

VoiceMacro::VoiceMacro(std::string trigger, std::string expansion)
    : id(newID()), trigger(std::move(trigger)), expansion(std::move(expansion)) {}

VoiceMacro::VoiceMacro(const std::string& id, std::string trigger, std::string expansion)
    : trigger(std::move(trigger)), expansion(std::move(expansion)) {
  auto canonical = canonicalUUID(id);
  if (!canonical) throw std::invalid_argument("not a UUID: \"" + id + "\"");
  this->id = std::move(*canonical);
}

std::string VoiceMacro::newID() {
  // One generator per thread, seeded once from random_device, so calls from several threads need
  // no lock.
  thread_local std::mt19937_64 generator{std::random_device{}()};
  uint8_t bytes[16];
  for (int half = 0; half < 2; ++half) {
    const uint64_t bits = generator();
    // Two 64-bit draws fill the 16 bytes, lowest byte of each draw first.
    for (int k = 0; k < 8; ++k) bytes[half * 8 + k] = static_cast<uint8_t>(bits >> (8 * k));
  }
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  for (int i = 0; i < 16; ++i) {
    // Dashes before bytes 4, 6, 8 and 10 give 8-4-4-4-12 hex characters.
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += hex[bytes[i] >> 4];
    out += hex[bytes[i] & 0x0F];
  }
  return out;
}

}  // namespace tolvane

tolvane::VoiceMacro nlohmann::adl_serializer<tolvane::VoiceMacro>::from_json(const json& j) {
  const auto id = j.at("id").get<std::string>();
  auto trigger = j.at("trigger").get<std::string>();
  auto expansion = j.at("expansion").get<std::string>();
  try {
    return tolvane::VoiceMacro(id, std::move(trigger), std::move(expansion));
  } catch (const std::invalid_argument& error) {
    // Rethrown as a json exception, so callers decoding JSON catch a single exception family.
    throw json::other_error::create(501, error.what(), &j);
  }
}
