/*
 * Reads French clock times written with an 'h' ("20h05") or in the shared clock format and says
 * them in French words. parse tries the 'h' form first and falls back to the shared reader.
 * format_time builds the words for any hour and minute it is given.
 */
#include "textnorm/src/tn/TimeForms.h"
#include "textnorm/src/tn/fr/NumberWords.h"
#include "textnorm/src/tn/fr/Taggers.h"
#include "textnorm/src/unicode/CaseMapping.h"
#include "textnorm/src/unicode/WhiteSpace.h"

namespace textnorm::tn::fr::time {

namespace {

// "20h05", "12h": the hour right before the 'h'.
std::optional<ClockTime> read_h(std::string_view s) {
  const std::string lower = unicode::toLowerFull(s);
  // The first 'h' splits the hour from the minutes, so "12h" leaves an empty minute part once
  // trimmed.
  const std::size_t at = lower.find('h');
  if (at == std::string::npos) return std::nullopt;
  const std::string_view text = lower;
  return read_hour_minute(text.substr(0, at), unicode::trim(text.substr(at + 1)));
}

}  // namespace

std::string format_time(std::uint32_t hour, std::uint32_t minute) {
  // Midnight and noon keep their names with minutes too ("minuit cinq").
  std::string hours;
  if (hour == 0) {
    hours = "minuit";
  } else if (hour == 12) {
    hours = "midi";
  } else {
    hours = number_to_words(hour) + " heures";
  }
  // Zero minutes say only the hour, so "12h" gives just "midi".
  if (minute == 0) return hours;
  return hours + " " + number_to_words(minute);
}

std::optional<std::string> parse(std::string_view text) {
  const std::string_view s = unicode::trim(text);
  if (s.empty()) return std::nullopt;
  std::optional<ClockTime> time = read_h(s);
  if (!time) time = read_clock_time(s);
  if (!time) return std::nullopt;
  return format_time(time->hour, time->minute);
}

}  // namespace textnorm::tn::fr::time
