/*
 * Turns German and English written dates and decades into German words. parse tries, in order, a
 * decade, a day with a German month name and an optional four-digit year, an English month date, a
 * bare "day.month.", and last a numeric date whose layout passes written_like_a_date. Every date
 * reading ends in day_month or day_month_year, which say the day as an ordinal, the month by its
 * kMonths name and the year through verbalize_year.
 */
#include "textnorm/src/tn/DateForms.h"
#include "textnorm/src/tn/GroupedDigits.h"
#include "textnorm/src/tn/de/NumberWords.h"
#include "textnorm/src/tn/de/Taggers.h"
#include "textnorm/src/unicode/CaseMapping.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <array>
#include <vector>

namespace textnorm::tn::de::date {

namespace {

// Requires month 1 to 12, because it indexes kMonths at month - 1.
std::string month_word(std::uint32_t month) { return std::string(kMonths[month - 1]); }

std::string day_month(std::uint32_t day, std::uint32_t month) {
  return ordinal::ordinal_word_ter(day) + " " + month_word(month);
}

std::string day_month_year(std::uint32_t day, std::uint32_t month, std::uint32_t year) {
  return day_month(day, month) + " " + verbalize_year(year);
}

// A day and a month of one or two digits and a year of two or four: "3.2.1"
// is a version and "1.2.345" no date.
bool written_like_a_date(std::string_view text) {
  for (char mark : {'.', '/', '-'}) {
    // The first of the three marks found in the text decides; later marks are not tried.
    const std::size_t a = text.find(mark);
    if (a == std::string_view::npos) continue;
    const std::size_t b = text.find(mark, a + 1);
    // With only one mark, a point or hyphen gives no date and a slash is let through.
    if (b == std::string_view::npos) return mark == '/';
    // The year is everything after the second mark: "12.05.1990" gives a = 2, b = 5 and a year of
    // 4 digits.
    const std::size_t year = text.size() - b - 1;
    return a <= 2 && b - a - 1 <= 2 && (year == 2 || year == 4);
  }
  return false;
}

}  // namespace

std::optional<std::string> parse_day_month(std::string_view text) {
  // Only a text ending in a full stop is read here; for "3.10." the day is "3" and the month is
  // "10", the text between the first point and the final one.
  if (!text.ends_with('.')) return std::nullopt;
  const std::size_t point = text.find('.');
  const std::string_view day = text.substr(0, point);
  const std::string_view month = text.substr(point + 1, text.size() - point - 2);
  if (day.size() > 2 || month.size() > 2 || !is_digit_run(day) || !is_digit_run(month)) return std::nullopt;
  // The digit-run and length checks above run before these reads are dereferenced.
  const std::uint32_t d = *read_u32(day);
  const std::uint32_t m = *read_u32(month);
  if (d < 1 || d > 31 || m < 1 || m > 12) return std::nullopt;
  return day_month(d, m);
}

std::string verbalize_year(std::uint32_t year) { return year == 0 ? "null" : number_to_words(year); }

std::optional<std::string> parse_german_date(std::string_view text) {
  // The text is lower-cased before it is split, so the month token is compared in lower case.
  const std::string lower = unicode::toLowerFull(text);
  const std::vector<std::string_view> tokens = unicode::splitWhiteSpace(lower);
  // A word after the day, the month and the year would be left out.
  if (tokens.size() < 2 || tokens.size() > 3 || !tokens[0].ends_with('.')) return std::nullopt;
  // The day is the first token without its final point: "12." gives 12.
  const std::optional<std::uint32_t> day = read_u32(tokens[0].substr(0, tokens[0].size() - 1));
  if (!day || *day < 1 || *day > 31) return std::nullopt;
  const std::uint32_t month = month_number(tokens[1], kMonths);
  if (month == 0) return std::nullopt;
  if (tokens.size() == 2) return day_month(*day, month);
  // Only a four-digit year is read, so "12. Mai 90" is refused.
  if (tokens[2].size() != 4) return std::nullopt;
  const std::optional<std::uint32_t> year = read_u32(tokens[2]);
  if (!year) return std::nullopt;
  return day_month_year(*day, month, *year);
}

std::optional<std::string> parse(std::string_view text) {
  const std::string_view s = unicode::trim(text);
  if (s.empty()) return std::nullopt;
  // Order matters: a decade is tried before any date, and the German date before the English one.
  if (const std::optional<std::uint32_t> decade = read_decade(s)) {
    return "die " + number_to_words(*decade) + "er jahre";
  }
  if (std::optional<std::string> spoken = parse_german_date(s)) return spoken;
  if (const std::optional<MonthDayYear> date = read_english_month_date(unicode::toLowerFull(s))) {
    if (date->year) return day_month_year(date->day, date->month, *date->year);
    return day_month(date->day, date->month);
  }
  if (std::optional<std::string> spoken = parse_day_month(s)) return spoken;
  // A numeric date must pass the layout check first, so "3.2.1" is never read as a date.
  if (!written_like_a_date(s)) return std::nullopt;
  const std::optional<DatePieces> pieces = read_numeric_date(s, true);
  // The first piece is the day and the second the month; the year is not range-checked.
  if (!pieces || pieces->first < 1 || pieces->first > 31 || pieces->second < 1 || pieces->second > 12) {
    return std::nullopt;
  }
  return day_month_year(pieces->first, pieces->second, pieces->third);
}

}  // namespace textnorm::tn::de::date
