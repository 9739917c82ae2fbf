/*
 * Reads hours and minutes from text split at its first colon into a ClockTime. Both readers trim
 * each side of the colon and pass the two pieces to read_hour_minute, which holds the range
 * checks. read_clock_time first demands one or two hour digits and exactly two minute digits, and
 * it also accepts hour 24.
 */
#include "textnorm/src/tn/TimeForms.h"

#include "textnorm/src/tn/DateForms.h"
#include "textnorm/src/unicode/WhiteSpace.h"

namespace textnorm::tn {

std::optional<ClockTime> read_hour_minute(std::string_view hour, std::string_view minute) {
  const std::optional<std::uint32_t> h = read_u32(hour);
  // The hour is range-checked before the minutes are read, so hour 24 fails here; read_clock_time
  // handles it on its own.
  if (!h || *h > 23) return std::nullopt;
  if (minute.empty()) return ClockTime{*h, 0};
  const std::optional<std::uint32_t> m = read_u32(minute);
  if (!m || *m > 59) return std::nullopt;
  return ClockTime{*h, *m};
}

std::optional<ClockTime> read_colon_time(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view minute = unicode::trim(text.substr(colon + 1));
  // An empty minute text is refused here, although read_hour_minute would read it as minute 0, so
  // "14:" is no time.
  if (minute.empty()) return std::nullopt;
  return read_hour_minute(unicode::trim(text.substr(0, colon)), minute);
}

std::optional<ClockTime> read_clock_time(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view hour = unicode::trim(text.substr(0, colon));
  const std::string_view minute = unicode::trim(text.substr(colon + 1));
  if (hour.empty() || hour.size() > 2 || minute.size() != 2) return std::nullopt;
  // The end of a day is written "24:00" too.
  if (hour == "24") {
    // Hour 24 would fail the 0-to-23 check, so only the minutes are checked here with hour "0",
    // and the result is rebuilt with hour 24.
    const std::optional<ClockTime> time = read_hour_minute("0", minute);
    if (!time) return std::nullopt;
    return ClockTime{24, time->minute};
  }
  return read_hour_minute(hour, minute);
}

}  // namespace textnorm::tn
