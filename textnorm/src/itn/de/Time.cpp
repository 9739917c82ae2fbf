/*
 * Reads German clock times such as "halb drei", "zehn vor drei" or "drei uhr zehn" and writes them
 * as hours and minutes followed by " Uhr". parse lower-cases the text and tries the readers one
 * after another in a fixed order, and the first answer wins. Most readers cut a time zone spelled
 * letter by letter, or a day part such as "abends", off the end with the two extract functions.
 * Most of them build their answer through clock, which refuses any time no clock shows.
 */
#include "textnorm/src/itn/SpokenText.h"
#include "textnorm/src/itn/de/Taggers.h"
#include "textnorm/src/text/TextEdits.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <limits>
#include <vector>

namespace textnorm::itn::de::time {

namespace {

// These are matched by extract_time_modifier as plain endings of the text and written after the
// time.
constexpr std::string_view DAY_PARTS[] = {"nachts", "mittags", "morgens", "abends"};
// gluedUhr finds these glued onto the minutes ("zehnest"). Zones spelled letter by letter go
// through extract_timezone.
constexpr std::string_view ZONE_WORDS[] = {"est", "pst", "cst", "mst", "cet", "gmt", "utc"};

using Suffix = std::optional<std::string>;

// No clock shows an hour above 24 or a minute or second above 59.
bool isClock(Value hour, Value minute, Value second = 0) {
  return hour >= 0 && hour <= 24 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

// The suffixes are appended in order, each after one space, so clock(2, 45, "nachts") gives "02:45
// Uhr nachts".
std::optional<std::string> clock(Value hour, Value minute, const Suffix& first = {}, const Suffix& second = {}) {
  if (!isClock(hour, minute)) return std::nullopt;
  std::string written = twoDigits(hour) + ":" + twoDigits(minute) + " Uhr";
  if (first) written += " " + *first;
  if (second) written += " " + *second;
  return written;
}

// The hour before `hour`, for "halb drei" (02:30) and "viertel vor drei".
std::optional<Value> hourBefore(std::optional<Value> hour) {
  // (hour + 23) % 24 steps back one hour: 3 gives 2, 1 gives 0 and 24 gives 23. Hour 0 has no hour
  // before it here.
  if (!hour || *hour < 1 || *hour > 24) return std::nullopt;
  return (*hour + 23) % 24;
}

std::optional<Value> number(std::string_view words) { return cardinal::words_to_number(unicode::trim(words)); }

// "zwölf uhr dreißig minuten zehn sekunden" gives 12:30:10 Uhr. The hour stands before " uhr ",
// the minutes before the minute word and the seconds before the second word. A spelled zone at the
// end follows the time.
std::optional<std::string> hoursMinutesSeconds(std::string_view text) {
  if (text.find("minute") == std::string_view::npos || text.find("sekunde") == std::string_view::npos) {
    return std::nullopt;
  }
  const auto [rest, zone] = extract_timezone(text);
  const std::size_t uhr = rest.find(" uhr ");
  if (uhr == std::string::npos) return std::nullopt;
  const std::string_view afterHour = std::string_view(rest).substr(uhr + 5);
  // " minuten" is looked for first because " minute" is its start. The unit found must be followed
  // by a space, and a plural without one is not retried as the singular.
  std::size_t unit = afterHour.find(" minuten");
  std::string_view unitWord = " minuten ";
  if (unit == std::string_view::npos) {
    unit = afterHour.find(" minute");
    unitWord = " minute ";
  }
  if (unit == std::string_view::npos || afterHour.substr(unit, unitWord.size()) != unitWord) return std::nullopt;
  const std::string_view afterMinute = afterHour.substr(unit + unitWord.size());
  std::size_t secondUnit = afterMinute.find(" sekunden");
  if (secondUnit == std::string_view::npos) secondUnit = afterMinute.find(" sekunde");
  const std::optional<std::int64_t> h = parse_time_number(std::string_view(rest).substr(0, uhr));
  const std::optional<std::int64_t> m = parse_time_number(afterHour.substr(0, unit));
  const std::optional<std::int64_t> s = parse_time_number(afterMinute.substr(0, secondUnit));
  if (!h || !m || !s || !isClock(*h, *m, *s)) return std::nullopt;
  std::string written = twoDigits(*h) + ":" + twoDigits(*m) + ":" + twoDigits(*s) + " Uhr";
  if (zone) written += " " + *zone;
  return written;
}

std::optional<std::string> halfHour(std::string_view text) {
  if (!text.starts_with("halb ")) return std::nullopt;
  const std::optional<Value> hour = hourBefore(number(text.substr(5)));
  if (!hour) return std::nullopt;
  return clock(*hour, 30);
}

std::optional<std::string> quarterHour(std::string_view text) {
  // "viertel vor" takes only a day part. "viertel nach" takes a day part and, before it, a spelled
  // zone: "viertel nach drei e s t abends" gives "03:15 Uhr abends est".
  if (text.size() < 12) return std::nullopt;
  if (text.starts_with("viertel vor ")) {
    const auto [rest, dayPart] = extract_time_modifier(text.substr(12));
    if (const std::optional<Value> hour = hourBefore(number(rest))) return clock(*hour, 45, dayPart);
  } else if (text.starts_with("viertel nach ")) {
    const auto [afterDayPart, dayPart] = extract_time_modifier(text.substr(13));
    const auto [rest, zone] = extract_timezone(unicode::trim(afterDayPart));
    if (const std::optional<Value> hour = number(rest)) return clock(*hour, 15, dayPart, zone);
  }
  return std::nullopt;
}

// "zehn vor drei" (02:50): a count of 60 or more names no minute.
std::optional<std::string> minutesTo(std::string_view text, bool& tried) {
  const std::size_t vor = text.find(" vor ");
  if (vor == std::string_view::npos) return std::nullopt;
  // This is set as soon as " vor " is found, even if the reading then fails, so parse never hands
  // the same text to minutesPast.
  tried = true;
  const std::optional<Value> minutes = number(text.substr(0, vor));
  const std::optional<Value> hour = hourBefore(number(text.substr(vor + 5)));
  if (!minutes || !hour || *minutes >= 60) return std::nullopt;
  // For "fünf vor zwölf" this gives hourBefore(12) = 11 and 60 - 5 = 55, which is 11:55 Uhr.
  return clock(*hour, 60 - *minutes);
}

std::optional<std::string> minutesPast(std::string_view text) {
  const std::size_t nach = text.find(" nach ");
  if (nach == std::string_view::npos) return std::nullopt;
  const auto [rest, zone] = extract_timezone(text.substr(nach + 6));
  const std::optional<Value> minutes = number(text.substr(0, nach));
  const std::optional<Value> hour = number(rest);
  if (!minutes || !hour) return std::nullopt;
  return clock(*hour, *minutes, zone);
}

// Handles "uhr" written onto the hour, as in "dreiuhr" or "achtuhrzehn". Text with a spaced " uhr"
// is left to spacedUhr.
std::optional<std::string> gluedUhr(std::string_view text) {
  const auto [rest, zone] = extract_timezone(text);
  if (rest.find(" uhr") != std::string::npos) return std::nullopt;
  const std::size_t uhr = rest.find("uhr");
  if (uhr == std::string::npos) return std::nullopt;
  const std::optional<Value> hour = number(std::string_view(rest).substr(0, uhr));
  if (!hour || *hour > 24) return std::nullopt;
  const std::string_view after = std::string_view(rest).substr(uhr + 3);
  // A bare hour is written without padding or minutes, so "dreiuhr" gives "3 Uhr".
  if (after.empty()) return int128::toDecimal(*hour) + " Uhr" + (zone ? " " + *zone : "");
  if (const std::optional<Value> minute = number(after); minute && *minute < 60) return clock(*hour, *minute, zone);
  // Otherwise a three-letter zone word may be glued to the minutes: "achtuhrdreißigcet" reads 30
  // before "cet" and gives "08:30 Uhr cet". No two zone words share an ending, so the first match
  // is the only one.
  if (after.size() < 3) return std::nullopt;
  for (std::string_view word : ZONE_WORDS) {
    if (!after.ends_with(word)) continue;
    const std::optional<Value> minute = number(after.substr(0, after.size() - word.size()));
    if (!minute || *minute >= 60) return std::nullopt;
    return clock(*hour, *minute, std::string(word));
  }
  return std::nullopt;
}

std::optional<std::int64_t> zeroOrNumber(std::string_view text) {
  if (text == "null") return 0;
  return parse_time_number(text);
}

// "drei uhr zehn abends" gives "03:10 Uhr abends". The zone is cut before the day part, so the day
// part must stand before the zone letters.
std::optional<std::string> spacedUhr(std::string_view text) {
  const auto [afterZone, zone] = extract_timezone(text);
  const auto [rest, dayPart] = extract_time_modifier(afterZone);
  const std::size_t uhr = rest.find(" uhr");
  if (uhr == std::string::npos) return std::nullopt;
  const std::optional<std::int64_t> hour = zeroOrNumber(unicode::trim(std::string_view(rest).substr(0, uhr)));
  if (!hour || *hour > 24) return std::nullopt;
  const std::string_view minuteText = unicode::trim(std::string_view(rest).substr(uhr + 4));
  std::string written;
  if (minuteText.empty()) {
    written = std::to_string(*hour) + " Uhr";
    if (dayPart) written += " " + *dayPart;
    if (zone) written += " " + *zone;
    return written;
  }
  const std::optional<std::int64_t> minute = zeroOrNumber(minuteText);
  if (!minute) return std::nullopt;
  return clock(*hour, *minute, dayPart, zone);
}

}  // namespace

// The forms of one and "null" are settled before the cardinal reader. A value beyond std::int64_t
// reads as nothing, so the narrowing cast keeps every value it returns.
std::optional<std::int64_t> parse_time_number(std::string_view text) {
  const std::string_view t = unicode::trim(text);
  if (t == "ein" || t == "eins" || t == "eine" || t == "einer") return 1;
  if (t == "null") return 0;
  const std::optional<Value> value = cardinal::words_to_number(t);
  if (!value || *value > std::numeric_limits<std::int64_t>::max()) return std::nullopt;
  return static_cast<std::int64_t>(*value);
}

std::pair<std::string, std::optional<std::string>> extract_time_modifier(std::string_view text) {
  if (text.size() >= 6) {
    for (std::string_view word : DAY_PARTS) {
      if (text.ends_with(word)) return {std::string(trimmedBefore(text, word)), std::string(word)};
    }
  }
  return {std::string(text), std::nullopt};
}

std::pair<std::string, std::optional<std::string>> extract_timezone(std::string_view text) {
  const std::vector<std::string_view> words = unicode::splitWhiteSpace(text);
  // Walks back over the trailing one-letter words. At least two of them, in a text of three words
  // or more, make a zone written as the letters joined: "drei uhr e s t" gives "drei uhr" and
  // "est".
  std::size_t first = words.size();
  while (first > 0) {
    const std::string_view w = words[first - 1];
    const bool letter = w.size() == 1 && ((w[0] >= 'a' && w[0] <= 'z') || (w[0] >= 'A' && w[0] <= 'Z'));
    if (!letter) break;
    --first;
  }
  if (words.size() < 3 || words.size() - first < 2) return {std::string(text), std::nullopt};
  std::string zone;
  for (std::size_t i = first; i < words.size(); ++i) zone += words[i];
  const std::string_view rest = text.substr(0, static_cast<std::size_t>(words[first].data() - text.data()));
  return {std::string(unicode::trim(rest)), zone};
}

std::optional<std::string> parse(std::string_view text) {
  const std::string lower = lowerTrimmed(text);
  // Order matters: halfHour and quarterHour run before minutesTo, which would otherwise take the "
  // vor " of "viertel vor drei" and then block minutesPast.
  if (std::optional<std::string> answer = hoursMinutesSeconds(lower)) return answer;
  if (std::optional<std::string> answer = halfHour(lower)) return answer;
  if (std::optional<std::string> answer = quarterHour(lower)) return answer;
  bool triedTo = false;
  if (std::optional<std::string> answer = minutesTo(lower, triedTo)) return answer;
  // A text containing " vor " is never read as minutes past, even when the vor reading failed.
  if (!triedTo) {
    if (std::optional<std::string> answer = minutesPast(lower)) return answer;
  }
  if (std::optional<std::string> answer = gluedUhr(lower)) return answer;
  return spacedUhr(lower);
}

}  // namespace textnorm::itn::de::time
