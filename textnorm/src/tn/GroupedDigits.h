#pragma once

// Digits grouped in thousands: a mark between digits groups them only when
// every group after the first has exactly three digits, so "1.234" is one
// thousand two hundred thirty-four while "1.5" and "3.2.1" hold no groups
// at all (a decimal and a version, read by their own taggers).

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace textnorm::tn {

// One or more ASCII digits and nothing else.
bool is_digit_run(std::string_view text);

// The value of `text`: ASCII digits, either plain or cut into thousands by
// one of `marks`, the same mark throughout, the first group of one to three
// digits and every later one of exactly three ("1.234.567", "12 500").
// Nothing for any other text or a value past the signed 64-bit range.
std::optional<std::int64_t> read_grouped_integer(std::string_view text, std::span<const std::string_view> marks);

}  // namespace textnorm::tn
