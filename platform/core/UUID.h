#pragma once
// A 128-bit universally unique identifier. Its text is the 36-character form
// 8-4-4-4-12 in upper-case hexadecimal; parsing accepts either letter case.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class UUID {
public:
  using Bytes = std::array<std::uint8_t, 16>;

  explicit constexpr UUID(const Bytes& bytes) : bytes_(bytes) {}

  // A fresh random (version 4) identifier.
  static UUID random();
  // The identifier written as `text`, or nothing when it is not exactly the
  // 36-character hyphenated form.
  static std::optional<UUID> parse(std::string_view text);

  std::string uuidString() const;
  const Bytes& bytes() const { return bytes_; }

  auto operator<=>(const UUID&) const = default;

private:
  Bytes bytes_;
};

}  // namespace platform
