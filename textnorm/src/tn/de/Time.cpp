/*
 * Reads German clock times and says them. read_marked splits an hour and minutes at a colon or a
 * point, and read_uhr finds the word "Uhr". parse tries the colon form first and then the "Uhr"
 * form, while parse_dotted reads only "8.30"-style text. All three end in format_time, which gives
 * midnight and noon their own words.
 */
#include "textnorm/src/tn/DateForms.h"
#include "textnorm/src/tn/TimeForms.h"
#include "textnorm/src/tn/de/NumberWords.h"
#include "textnorm/src/tn/de/Taggers.h"
#include "textnorm/src/unicode/CaseMapping.h"
#include "textnorm/src/unicode/WhiteSpace.h"

namespace textnorm::tn::de::time {

namespace {

// An hour, `mark` and minutes; the minutes must have two digits unless
// `anyMinutes` (the word "Uhr" already makes it a time: "8:5 Uhr").
std::optional<ClockTime> read_marked(std::string_view text, char mark, bool anyMinutes) {
  // Only the first mark splits the text, and the hour and minutes are then checked by
  // read_hour_minute.
  const std::size_t at = text.find(mark);
  if (at == std::string_view::npos) return std::nullopt;
  const std::string_view minute = unicode::trim(text.substr(at + 1));
  // Without anyMinutes, "8:5" fails here, while "8:5 Uhr" passes through read_uhr.
  if (minute.empty() || (!anyMinutes && minute.size() != 2)) return std::nullopt;
  return read_hour_minute(unicode::trim(text.substr(0, at)), minute);
}

// "14 Uhr", "8 uhr 5", "8:30 Uhr", "8.30 Uhr".
std::optional<ClockTime> read_uhr(std::string_view s) {
  // The text is lower-cased so "Uhr" and "UHR" both match " uhr". The string_view on the next
  // lines points into lower, which lives until the function returns.
  const std::string lower = unicode::toLowerFull(s);
  const std::size_t at = lower.find(" uhr");
  if (at == std::string::npos) return std::nullopt;
  const std::string_view text = lower;
  const std::string_view hour = unicode::trim(text.substr(0, at));
  // at + 4 skips the four characters of " uhr".
  const std::string_view rest = unicode::trim(text.substr(at + 4));
  // Only when nothing follows "uhr" can the hour part itself carry the minutes ("8:30 Uhr", "8.30
  // Uhr"). Otherwise the words after it are the minutes: "8 uhr 5" gives hour "8" and minutes "5".
  if (rest.empty()) {
    if (std::optional<ClockTime> time = read_marked(hour, ':', true)) return time;
    if (std::optional<ClockTime> time = read_marked(hour, '.', true)) return time;
  }
  return read_hour_minute(hour, rest);
}

}  // namespace

std::string format_time(std::uint32_t hour, std::uint32_t minute) {
  // Whole hours: 0 gives "mitternacht", 12 gives "mittag" and 14 gives "vierzehn uhr". With
  // minutes, 8:30 gives "acht uhr dreissig".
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
  // Two-digit minutes are required here, so "8:5" alone is no time, and the dotted form is never
  // tried by parse.
  std::optional<ClockTime> time = read_marked(s, ':', false);
  if (!time) time = read_uhr(s);
  if (!time) return std::nullopt;
  return format_time(time->hour, time->minute);
}

std::optional<std::string> parse_dotted(std::string_view text) {
  const std::optional<ClockTime> time = read_marked(unicode::trim(text), '.', false);
  if (!time) return std::nullopt;
  return format_time(time->hour, time->minute);
}

}  // namespace textnorm::tn::de::time
