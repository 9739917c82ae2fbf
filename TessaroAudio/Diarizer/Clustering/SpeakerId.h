#pragma once
// The two readings of a speaker id text as a number.

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace tessaro {

// The value of a numeric id: an optional "+" or "-" followed by one or more
// ASCII digits and nothing else, within the 64-bit signed range ("12", "+3",
// "-4"); nothing for anything else ("", "+", " 7", "spk1", "1.0").
std::optional<int64_t> numericSpeakerId(std::string_view id);

// A stable number for any id text: the 64-bit FNV-1a hash of its UTF-8 bytes
// with the top bit cleared, so it is never negative and is the same in every
// process. Different ids can share a number: it is not unique.
int64_t speakerIdHash(std::string_view id);

// The number after `value` for the id counters, held at the top of the 64-bit
// range instead of overflowing.
constexpr int64_t followingSpeakerNumber(int64_t value) {
  return value == std::numeric_limits<int64_t>::max() ? value : value + 1;
}

}  // namespace tessaro
