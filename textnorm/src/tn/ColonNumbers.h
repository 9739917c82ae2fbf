#pragma once

// A colon between two numbers in the languages whose taggers read it by
// shape alone (Hindi, Japanese, Chinese): a clock time only where it can be
// one, minutes in two digits after an hour of the clock ("8:30", "08:05");
// any other pair ("3:2", "16:9", "10:5") is a score or a ratio, the two
// counts said with the language's word between them.

#include "textnorm/src/tn/TimeForms.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace textnorm::tn {

// "H:MM" or "HH:MM" after trimming, hour 0 to 23, minutes 00 to 59;
// nothing for any other text.
std::optional<ClockTime> read_clock_colon(std::string_view text);

// A clock time followed by the half of the day ("2:30pm", "9:00 AM"): the
// time before it and whether it is the morning.
struct DayHalf {
  std::string_view time;
  bool morning = false;
};
std::optional<DayHalf> read_day_half(std::string_view text);

// Counts between colons that are no clock time and hold no count with a
// leading zero: said with `word` between them ("3:2" "san tai ni", "3:2:1");
// nothing otherwise.
std::optional<std::string> read_score(std::string_view text, std::string_view word,
                                      std::string (*count_words)(std::int64_t));

}  // namespace textnorm::tn
