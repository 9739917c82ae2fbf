#pragma once
// Dates of the speaker database: wall-clock instants kept to the microsecond.
// Their JSON form is the number of seconds since 1970-01-01T00:00:00Z; at
// microsecond resolution that number always reads back as the same instant.

#include <chrono>
#include <optional>

namespace tessaro {

using SpeakerDate = std::chrono::sys_time<std::chrono::microseconds>;

// The current wall-clock time.
SpeakerDate speakerDateNow();

double secondsSince1970(SpeakerDate date);

// The date `seconds` after 1970-01-01T00:00:00Z, rounded to the microsecond;
// nothing when the value is not finite or lies beyond about ±292,000 years.
std::optional<SpeakerDate> speakerDateFromSecondsSince1970(double seconds);

}  // namespace tessaro
