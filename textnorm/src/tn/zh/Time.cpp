/*
 * Reads a clock time and says it in Chinese. parse first tries the 点/时 form. Next it tries a colon
 * time with a morning or afternoon half, then a bare colon time. Each reading ends in format_time.
 */
#include "textnorm/src/tn/ColonNumbers.h"
#include "textnorm/src/tn/zh/NumberWords.h"
#include "textnorm/src/tn/zh/Taggers.h"
#include "textnorm/src/unicode/WhiteSpace.h"

namespace textnorm::tn::zh::time {

namespace {

constexpr std::string_view kHourMark = "\u65F6";       // 时
constexpr std::string_view kPointMark = "\u70B9";      // 点
constexpr std::string_view kMinuteMark = "\u5206";     // 分

std::optional<ClockTime> read_chinese(std::string_view s) {
  // 时 is looked for before 点. Both marks take three UTF-8 bytes, so kHourMark.size() below skips
  // either one.
  std::size_t at = s.find(kHourMark);
  if (at == std::string_view::npos) at = s.find(kPointMark);
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view minute = s.substr(at + kHourMark.size());
  while (minute.ends_with(kMinuteMark)) minute.remove_suffix(kMinuteMark.size());
  return read_hour_minute(s.substr(0, at), unicode::trim(minute));
}

}  // namespace

std::string format_time(std::uint32_t hour, std::uint32_t minute) {
  // A whole hour: 8:00 reads "ba dian zheng".
  if (minute == 0) return number_to_words(hour) + " dian zheng";
  // Minutes 1 to 9 take "ling": 8:05 reads "ba dian ling wu fen".
  if (minute < 10) return number_to_words(hour) + " dian ling " + number_to_words(minute) + " fen";
  return number_to_words(hour) + " dian " + number_to_words(minute) + " fen";
}

std::optional<std::string> parse_chinese_format(std::string_view text) {
  const std::optional<ClockTime> time = read_chinese(unicode::trim(text));
  if (!time) return std::nullopt;
  return format_time(time->hour, time->minute);
}

std::optional<std::string> parse(std::string_view text) {
  const std::string_view s = unicode::trim(text);
  if (s.empty()) return std::nullopt;
  // The Chinese form is tried first, before any colon reading.
  if (std::optional<std::string> spoken = parse_chinese_format(s)) return spoken;
  if (const std::optional<DayHalf> half = read_day_half(s)) {
    const std::optional<ClockTime> time = read_clock_colon(half->time);
    // A text with a day half whose time is no colon time fails here; no other reading is tried.
    if (!time) return std::nullopt;
    // The morning half is said "shangwu", the other "xiawu", ahead of the time.
    return std::string(half->morning ? "shangwu" : "xiawu") + " " + format_time(time->hour, time->minute);
  }
  const std::optional<ClockTime> time = read_clock_colon(s);
  if (!time) return std::nullopt;
  return format_time(time->hour, time->minute);
}

}  // namespace textnorm::tn::zh::time
