#include "textnorm/src/tn/TimeForms.h"
#include "textnorm/src/tn/es/NumberWords.h"
#include "textnorm/src/tn/es/Taggers.h"
#include "textnorm/src/unicode/WhiteSpace.h"

namespace textnorm::tn::es::time {

std::string format_time(std::uint32_t hour, std::uint32_t minute) {
  if (minute == 0) {
    if (hour == 0) return "medianoche";
    if (hour == 12) return "mediodia";
    return number_to_words(hour) + " en punto";
  }
  return number_to_words(hour) + " " + number_to_words(minute);
}

std::optional<std::string> parse(std::string_view text) {
  const std::optional<ClockTime> time = read_clock_time(unicode::trim(text));
  if (!time) return std::nullopt;
  return format_time(time->hour, time->minute);
}

}  // namespace textnorm::tn::es::time
