#pragma once
// Whole numbers read from text that comes from outside the program: model
// vocabularies and environment overrides.

#include <cstdint>
#include <optional>
#include <string_view>

namespace tessaro {

// An optional "+" or "-", then one or more ASCII digits and nothing else,
// within 64 bits ("-9223372036854775808" included); nullopt otherwise.
std::optional<std::int64_t> parseDecimalInt64(std::string_view text);

}  // namespace tessaro
