/*
 * Reads clock times into Japanese romaji. parse trims the text and checks for a morning or
 * afternoon marker, reading the rest as a colon time spoken after "gozen" or "gogo". Otherwise it
 * tries a colon time and then the kanji 時/分 form. format_time joins hour_reading and
 * minute_reading, each of which picks the irregular forms, and it is exported for other readers.
 */
#include "textnorm/src/tn/ColonNumbers.h"
#include "textnorm/src/tn/ja/NumberWords.h"
#include "textnorm/src/tn/ja/Taggers.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <array>

namespace textnorm::tn::ja::time {

namespace {

constexpr std::string_view kHourMark = "\u6642";    // 時
constexpr std::string_view kMinuteMark = "\u5206";  // 分

// Hours ending in 4, 7 or 9 use "yo", "shichi" and "ku" instead of the number words. 24 falls to
// the default and gives "ni juu yon ji".
std::string hour_reading(std::uint32_t hour) {
  switch (hour) {
    case 0: return "zero ji";
    case 4: return "yo ji";
    case 7: return "shichi ji";
    case 9: return "ku ji";
    case 14: return "juu yo ji";
    case 17: return "juu shichi ji";
    case 19: return "juu ku ji";
    default: return number_to_words(hour) + " ji";
  }
}

// Indexed by minute 0 to 9. Entry 0 is empty because whole tens use their own forms and
// format_time never reads minute 0.
constexpr std::array<std::string_view, 10> kUnitMinutes{"",       "ippun",   "ni fun",  "sanpun",   "yonpun",
                                                        "go fun", "roppun", "nana fun", "happun", "kyuu fun"};

// Example 35: tens = 3, unit = 5, so the prefix "san juu" plus "go fun" gives "san juu go fun". 12
// gives "juu ni fun", and 40 gives "yon juppun".
std::string minute_reading(std::uint32_t minute) {
  if (minute < 10) return std::string(kUnitMinutes[minute]);
  const std::uint32_t tens = minute / 10;
  const std::uint32_t unit = minute % 10;
  if (unit == 0) {
    switch (tens) {
      case 1: return "juppun";
      case 2: return "ni juppun";
      case 3: return "san juppun";
      case 4: return "yon juppun";
      case 5: return "go juppun";
      default: return number_to_words(tens) + " juppun";
    }
  }
  const std::string prefix = minute < 20 ? "juu" : number_to_words(tens) + " juu";
  return prefix + " " + std::string(kUnitMinutes[unit]);
}

// "9時30分", "9時 30", "9時": nothing may follow 分.
std::optional<ClockTime> read_kanji(std::string_view s) {
  const std::size_t at = s.find(kHourMark);
  if (at == std::string_view::npos) return std::nullopt;
  const std::string_view hour = s.substr(0, at);
  const std::string_view rest = s.substr(at + kHourMark.size());
  if (const std::size_t mark = rest.find(kMinuteMark); mark != std::string_view::npos) {
    // 分 must close the text, and the minute digits before it are passed on untrimmed.
    if (mark + kMinuteMark.size() != rest.size()) return std::nullopt;
    return read_hour_minute(hour, rest.substr(0, mark));
  }
  // Without 分, the rest is trimmed and read as the minutes, so "9時 30" reads like "9時30分".
  return read_hour_minute(hour, unicode::trim(rest));
}

}  // namespace

std::string format_time(std::uint32_t hour, std::uint32_t minute) {
  if (minute == 0) return hour_reading(hour);
  return hour_reading(hour) + " " + minute_reading(minute);
}

std::optional<std::string> parse(std::string_view text) {
  const std::string_view s = unicode::trim(text);
  if (s.empty()) return std::nullopt;
  // Only the colon form is read after a morning or afternoon marker, so the kanji form with a
  // marker is rejected.
  if (const std::optional<DayHalf> half = read_day_half(s)) {
    const std::optional<ClockTime> time = read_clock_colon(half->time);
    if (!time) return std::nullopt;
    return std::string(half->morning ? "gozen" : "gogo") + " " + format_time(time->hour, time->minute);
  }
  std::optional<ClockTime> time = read_clock_colon(s);
  // The colon form is tried first and the kanji form only when it fails.
  if (!time) time = read_kanji(s);
  if (!time) return std::nullopt;
  return format_time(time->hour, time->minute);
}

}  // namespace textnorm::tn::ja::time
