#pragma once

// The clock time every language's time tagger reads: hours and minutes
// separated by a colon ("14:30", "14 : 30"), on the 24-hour clock.

#include <cstdint>
#include <optional>
#include <string_view>

namespace textnorm::tn {

struct ClockTime {
  std::uint32_t hour = 0;
  std::uint32_t minute = 0;
};

// The hour (0 to 23) and minutes (0 to 59) of `text`, split at its first
// colon; seconds leave a colon in the minutes and are not read.
std::optional<ClockTime> read_colon_time(std::string_view text);

// A colon time only on the evidence of its writing: an hour of one or two
// digits up to 24 and minutes of exactly two digits ("8:15", "14:30",
// "24:00").
// "2:1" and "16:9" are a score and a ratio, not times.
std::optional<ClockTime> read_clock_time(std::string_view text);

// An hour text of all digits up to 23, and a minute text that is empty (0)
// or all digits up to 59.
std::optional<ClockTime> read_hour_minute(std::string_view hour, std::string_view minute);

}  // namespace textnorm::tn
