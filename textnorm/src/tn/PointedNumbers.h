#pragma once

// Marks between digits in the languages that write a point only as a
// decimal mark (Hindi, Japanese, Chinese): a comma or a space groups
// thousands only before groups of exactly three digits (Hindi commas also
// group the Indian way, in twos before the last three: "12,34,567"), and
// digits around several
// points are a version, each part read as a count ("1.2.3"), never one
// integer of all the digits.

#include "textnorm/src/tn/NumberText.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace textnorm::tn {

enum class Grouping : std::uint8_t { thousands, thousandsOrIndian };

// An optional "-" and ASCII digits, plain or with one kind of mark (commas,
// or spaces) where `grouping` puts them; nothing for any other text or a
// value beyond 64 bits.
std::optional<WrittenInteger> read_grouped_integer(std::string_view text, Grouping grouping);

// Two or more points between runs of digits ("1.2.3", "10.15.7"), each run
// said as a count with `point_word` between them; nothing otherwise.
std::optional<std::string> read_version(std::string_view text, std::string_view point_word,
                                        std::string (*count_words)(std::int64_t));

// A telephone number by its shape alone: a leading "+", brackets, three or
// more groups of digits between dashes, a first group with the trunk's
// leading 0, or ten digits or more in groups of three or more ("090-1234-
// 5678", "+91 98765 43210", "(03) 1234 5678", "98765 43210"); a count, a
// range ("2020-2021") or digits between points are no telephone number.
bool has_phone_shape(std::string_view text);

}  // namespace textnorm::tn
