/*
 * Reads a signed decimal integer strictly. The sign is split off, every remaining character must
 * be an ASCII digit, and std::from_chars does the conversion and the range check.
 */
#include "TessaroAudio/Shared/DecimalText.h"

#include <charconv>
#include <string>

namespace tessaro {

std::optional<std::int64_t> parseDecimalInt64(std::string_view text) {
  std::string_view digits = text;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return std::nullopt;
  for (char c : digits)
    if (c < '0' || c > '9') return std::nullopt;
  // Parsed with its sign so that the most negative value still fits.
  const std::string signedDigits = (negative ? "-" : "") + std::string(digits);
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(signedDigits.data(), signedDigits.data() + signedDigits.size(), value);
  // Overflow gives result_out_of_range, e.g. "9223372036854775808" without a sign; the end check
  // also confirms that every character was consumed.
  if (error != std::errc() || end != signedDigits.data() + signedDigits.size()) return std::nullopt;
  return value;
}

}  // namespace tessaro
