#pragma once
// Weight precision of the unified Parakeet encoder files. Its raw values
// "int8" and "fp16" are case-sensitive.

#include <array>
#include <optional>
#include <string_view>

namespace tessaro {

enum class UnifiedEncoderPrecision { int8, fp16 };

namespace UnifiedEncoderPrecisions {

inline constexpr std::array<UnifiedEncoderPrecision, 2> allCases{UnifiedEncoderPrecision::int8,
                                                                 UnifiedEncoderPrecision::fp16};

constexpr std::string_view rawValue(UnifiedEncoderPrecision precision) {
  return precision == UnifiedEncoderPrecision::int8 ? "int8" : "fp16";
}

// The case of exactly "int8" or "fp16"; nullopt for any other text.
constexpr std::optional<UnifiedEncoderPrecision> fromRawValue(std::string_view raw) {
  for (UnifiedEncoderPrecision precision : allCases)
    if (rawValue(precision) == raw) return precision;
  return std::nullopt;
}

}  // namespace UnifiedEncoderPrecisions

}  // namespace tessaro
