#pragma once

// Pieces every language's written-to-spoken number taggers share: reading a
// written integer with free separators, and reading digits one by one.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace textnorm::tn {

using DigitWords = std::array<std::string_view, 10>;

// Every ASCII digit of `text` as its word, joined by single spaces; every
// other character (signs, separators, letters, digits of other scripts) is
// dropped.
std::string spell_ascii_digits(std::string_view text, const DigitWords& words);

struct WrittenInteger {
  bool negative = false;
  std::int64_t value = 0;
};

// A written integer after trimming white space: an optional leading "-",
// then ASCII digits mixed freely with the ASCII separators in `separators`,
// spaces and no-break spaces, beginning and ending with a digit. Nothing for any
// other character or a value above the largest signed 64-bit value.
std::optional<WrittenInteger> read_separated_integer(std::string_view text, std::string_view separators);

// One or more ASCII digits and nothing else, read as a signed 64-bit value;
// nothing when the text is empty, holds anything else or does not fit.
std::optional<std::int64_t> read_plain_digits(std::string_view text);

// The magnitude of a signed value, the most negative value included.
constexpr std::uint64_t magnitude(std::int64_t n) {
  return n < 0 ? ~static_cast<std::uint64_t>(n) + 1 : static_cast<std::uint64_t>(n);
}

// The parts joined by single spaces.
std::string join_words(const std::vector<std::string>& parts);

bool ends_with(std::string_view text, std::string_view suffix);

}  // namespace textnorm::tn
