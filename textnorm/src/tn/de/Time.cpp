#include "textnorm/src/tn/TimeForms.h"
#include "textnorm/src/tn/de/NumberWords.h"
#include "textnorm/src/tn/de/Taggers.h"
#include "textnorm/src/unicode/CaseMapping.h"
#include "textnorm/src/unicode/WhiteSpace.h"

namespace textnorm::tn::de::time {

namespace {

// "14 Uhr", "8 uhr 5".
std::optional<ClockTime> read_uhr(std::string_view s) {
  const std::string lower = unicode::toLowerFull(s);
  const std::size_t at = lower.find(" uhr");
  if (at == std::string::npos) return std::nullopt;
  const std::string_view text = lower;
  return read_hour_minute(unicode::trim(text.substr(0, at)), unicode::trim(text.substr(at + 4)));
}

}  // namespace

std::string format_time(std::uint32_t hour, std::uint32_t minute) {
  if (minute == 0) {
    if (hour == 0) return "mitternacht";
    if (hour == 12) return "mittag";
    return number_to_words(hour) + " uhr";
  }
  return number_to_words(hour) + " uhr " + number_to_words(minute);
}

std::optional<std::string> parse(std::string_view text) {
  const std::string_view s = unicode::trim(text);
  if (s.empty()) return std::nullopt;
  std::optional<ClockTime> time = read_colon_time(s);
  if (!time) time = read_uhr(s);
  if (!time) return std::nullopt;
  return format_time(time->hour, time->minute);
}

}  // namespace textnorm::tn::de::time
