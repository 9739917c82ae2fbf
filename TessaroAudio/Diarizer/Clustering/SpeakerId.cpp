/*
 * Turns an id text into a number in two ways: numericSpeakerId accepts only an optional sign
 * followed by decimal digits, with the range checked by from_chars, and speakerIdHash folds the
 * bytes into a non-negative FNV-1a value.
 */
#include "TessaroAudio/Diarizer/Clustering/SpeakerId.h"

#include <charconv>

namespace tessaro {

std::optional<int64_t> numericSpeakerId(std::string_view id) {
  std::string_view digits = id;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return std::nullopt;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  // from_chars takes the minus sign itself, so "-9223372036854775808" fits.
  const std::string_view number = negative ? id.substr(id.size() - digits.size() - 1) : digits;
  int64_t value = 0;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  // Digits beyond the range, such as "9223372036854775808", fail here with result_out_of_range.
  if (result.ec != std::errc() || result.ptr != number.data() + number.size()) return std::nullopt;
  return value;
}

int64_t speakerIdHash(std::string_view id) {
  constexpr uint64_t offsetBasis = 14695981039346656037ull;
  constexpr uint64_t prime = 1099511628211ull;
  uint64_t hash = offsetBasis;
  for (char c : id) {
    hash ^= static_cast<uint8_t>(c);
    hash *= prime;
  }
  // Clearing the top bit keeps the cast result non-negative.
  return static_cast<int64_t>(hash & 0x7FFFFFFFFFFFFFFFull);
}

}  // namespace tessaro
