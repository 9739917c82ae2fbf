/*
 * Turns a written date into pinyin. parse trims the text and tries, in order, a decade, a date
 * marked with 年/月/日 or 号, an English month-name date, and a plain numeric date. The first reader
 * that matches wins. Years are always spelt digit by digit through year_part, while months and
 * days are read as numbers. parse_english_month_date is exported so other readers can use it too.
 */
#include "textnorm/src/tn/DateForms.h"
#include "textnorm/src/tn/NumberText.h"
#include "textnorm/src/tn/zh/NumberWords.h"
#include "textnorm/src/tn/zh/Taggers.h"
#include "textnorm/src/unicode/CaseMapping.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <algorithm>
#include <string>
#include <vector>

namespace textnorm::tn::zh::date {

namespace {

constexpr std::string_view kYearMark = "\u5E74";      // 年
constexpr std::string_view kMonthMark = "\u6708";     // 月
constexpr std::string_view kDayMark = "\u65E5";       // 日
// The spoken day mark, accepted only where no 日 is found.
constexpr std::string_view kSpokenDayMark = "\u53F7";  // 号

std::string year_part(std::string_view digits) { return spell_digits(digits) + " nian"; }
std::string month_part(std::uint32_t month) { return number_to_words(month) + " yue"; }
std::string day_part(std::uint32_t day) { return number_to_words(day) + " ri"; }

// Returns a value only when read_u32 accepts the text and it lies from 1 to last, so 0 is
// rejected.
std::optional<std::uint32_t> read_in_range(std::string_view text, std::uint32_t last) {
  const std::optional<std::uint32_t> value = read_u32(text);
  if (!value || *value < 1 || *value > last) return std::nullopt;
  return value;
}

// "2024年5月3日", "5月", "2024年": every piece written must be read, and
// nothing may follow the day.
std::optional<std::string> parse_marked_date(std::string_view s) {
  // At least one of 年 and 月 is needed, so "3日" alone is not read here.
  const bool has_year = s.find(kYearMark) != std::string_view::npos;
  const bool has_month = s.find(kMonthMark) != std::string_view::npos;
  if (!has_year && !has_month) return std::nullopt;
  std::vector<std::string> parts;
  std::string_view rest = s;
  if (has_year) {
    const std::size_t at = rest.find(kYearMark);
    // The year text is not trimmed, so "2024 年" fails the digit check below.
    const std::string_view year = rest.substr(0, at);
    // Spoken digit by digit, so any count of digits reads.
    if (year.empty() || !std::all_of(year.begin(), year.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return std::nullopt;
    }
    parts.push_back(year_part(year));
    rest = rest.substr(at + kYearMark.size());
  }
  if (has_month) {
    const std::size_t at = rest.find(kMonthMark);
    // When 月 appears only before 年, the rest after the year no longer holds it and the text is
    // rejected.
    if (at == std::string_view::npos) return std::nullopt;
    const std::optional<std::uint32_t> month = read_in_range(unicode::trim(rest.substr(0, at)), 12);
    if (!month) return std::nullopt;
    parts.push_back(month_part(*month));
    rest = rest.substr(at + kMonthMark.size());
  }
  // 日 is looked for first and 号 only when it is absent.
  std::size_t mark_at = rest.find(kDayMark);
  std::size_t mark_size = kDayMark.size();
  if (mark_at == std::string_view::npos) {
    mark_at = rest.find(kSpokenDayMark);
    mark_size = kSpokenDayMark.size();
  }
  if (mark_at != std::string_view::npos) {
    // The day mark must close the text.
    if (mark_at + mark_size != rest.size()) return std::nullopt;
    const std::optional<std::uint32_t> day = read_in_range(unicode::trim(rest.substr(0, mark_at)), 31);
    if (!day) return std::nullopt;
    parts.push_back(day_part(*day));
  } else if (const std::string_view day_text = unicode::trim(rest); !day_text.empty()) {
    const std::optional<std::uint32_t> day = read_in_range(day_text, 31);
    if (!day) return std::nullopt;
    parts.push_back(day_part(*day));
  }
  return join_words(parts);
}

}  // namespace

std::optional<std::string> parse_english_month_date(std::string_view text) {
  // The text is trimmed and fully lowercased before month names are matched. A year is spelt digit
  // by digit from its decimal text.
  const std::optional<MonthDayYear> date = read_english_month_date(unicode::toLowerFull(unicode::trim(text)));
  if (!date) return std::nullopt;
  std::vector<std::string> parts;
  if (date->year) parts.push_back(year_part(std::to_string(*date->year)));
  parts.push_back(month_part(date->month));
  parts.push_back(day_part(date->day));
  return join_words(parts);
}

std::optional<std::string> parse(std::string_view text) {
  const std::string_view s = unicode::trim(text);
  if (s.empty()) return std::nullopt;
  // A decade is spelt from the first four characters of the trimmed text, followed by "nian dai".
  if (read_decade(s)) return spell_digits(s.substr(0, 4)) + " nian dai";
  if (std::optional<std::string> spoken = parse_marked_date(s)) return spoken;
  if (std::optional<std::string> spoken = parse_english_month_date(s)) return spoken;
  const std::optional<DatePieces> pieces = read_numeric_date(s, false);
  if (!pieces) return std::nullopt;
  // A first piece of four digits is the year: 2024-05-03; else 3/5/2024.
  const bool year_first = pieces->first_length == 4;
  const std::uint32_t year = year_first ? pieces->first : pieces->third;
  const std::uint32_t month = pieces->second;
  const std::uint32_t day = year_first ? pieces->third : pieces->first;
  if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
  return year_part(std::to_string(year)) + " " + month_part(month) + " " + day_part(day);
}

}  // namespace textnorm::tn::zh::date
