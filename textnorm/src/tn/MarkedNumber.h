#pragma once

// How the languages that group thousands with a full stop or a space read
// digits joined by points and commas: a full stop or a space groups
// thousands only before groups of exactly three digits ("12.500",
// "1 000 000"); any other point or comma between digits is a decimal or a
// version, spoken with the language's word for that mark ("1,5", "2.0",
// "10.15.7"), never one integer built from all the digits.

#include "textnorm/src/tn/NumberText.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace textnorm::tn {

struct MarkWords {
  // Tried in order against the end of the text ("1,5 millones").
  std::span<const std::string_view> scale_words;
  std::string_view point_word;  // "punto"
  std::string_view comma_word;  // "coma"
  std::string_view minus_word;
  std::string (*integer_words)(std::int64_t);
  std::string (*digit_words)(std::string_view);
};

// Plain digits, or a first group of one to three digits followed by groups
// of exactly three, all joined by the same one of european_group_marks() or
// by two commas or more ("6,746,895": one comma is a decimal mark); an
// optional leading "-". Nothing for anything else or a value past the
// signed 64-bit range.
std::optional<WrittenInteger> read_grouped_integer(std::string_view text);

// A decimal: digits (grouped or not) and one comma before digits ("1,5",
// "1.250,75"), or digits and one full stop before digits that are not a
// thousands group ("1.5", "2.0", "2.35"); the digits after the mark are said
// one by one. A version: three or more runs of digits joined by full stops
// that do not group thousands ("10.15.7"), each said as a number (one with a
// leading zero digit by digit). Nothing for a grouped integer or any other
// text.
std::optional<std::string> read_marked_number(std::string_view text, const MarkWords& words);

}  // namespace textnorm::tn
