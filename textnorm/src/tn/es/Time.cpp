#include "textnorm/src/tn/TimeForms.h"
#include "textnorm/src/tn/es/NumberWords.h"
#include "textnorm/src/tn/es/Taggers.h"
#include "textnorm/src/unicode/WhiteSpace.h"

namespace textnorm::tn::es::time {

namespace {

// "las 8.30", "la 1.15": a point between an hour and two-digit minutes makes
// a time only after the article that names an hour ("la" for one o'clock);
// elsewhere "8.30" is a decimal.
std::optional<std::string> read_pointed_time(std::string_view text) {
  if (text.empty() || (text.front() != 'l' && text.front() != 'L')) return std::nullopt;
  for (std::string_view article : {"las ", "Las ", "la ", "La "}) {
    if (!text.starts_with(article)) continue;
    const std::string_view rest = unicode::trim(text.substr(article.size()));
    const std::size_t point = rest.find('.');
    if (point == std::string_view::npos || point == 0 || point > 2 || rest.size() != point + 3) return std::nullopt;
    const std::optional<ClockTime> time = read_hour_minute(rest.substr(0, point), rest.substr(point + 1));
    if (!time || (time->hour == 1) != (article.size() == 3)) return std::nullopt;
    const std::string hour = time->hour == 1 ? "una" : number_to_words(time->hour);
    return std::string(article) + hour + (time->minute == 0 ? " en punto" : " " + number_to_words(time->minute));
  }
  return std::nullopt;
}

}  // namespace

std::string format_time(std::uint32_t hour, std::uint32_t minute) {
  if (minute == 0) {
    if (hour == 0) return "medianoche";
    if (hour == 12) return "mediodia";
    return number_to_words(hour) + " en punto";
  }
  return number_to_words(hour) + " " + number_to_words(minute);
}

std::optional<std::string> parse(std::string_view text) {
  std::string_view s = unicode::trim(text);
  // "20:00 h": the hour's letter adds nothing to the time said.
  if (s.ends_with('h')) s = unicode::trim(s.substr(0, s.size() - 1));
  if (std::optional<std::string> spoken = read_pointed_time(s)) return spoken;
  const std::optional<ClockTime> time = read_clock_time(s);
  if (!time) return std::nullopt;
  return format_time(time->hour, time->minute);
}

}  // namespace textnorm::tn::es::time
