/*
 * Says dates in romanized Hindi, always day, then month, then year. parse tries a decade first,
 * then day-month-year words, then month-day-year words, then a numeric date, and keeps the first
 * that fits. The helpers build the spoken text from the numbers the readers return, taking month
 * names from kMonths.
 */
#include "textnorm/src/tn/DateForms.h"
#include "textnorm/src/tn/hi/NumberWords.h"
#include "textnorm/src/tn/hi/Taggers.h"
#include "textnorm/src/unicode/CaseMapping.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <array>
#include <vector>

namespace textnorm::tn::hi::date {

namespace {

std::string day_month(std::uint32_t day, std::uint32_t month) {
  // Month 1 indexes kMonths[0], so the month must be 1 to 12 here.
  return number_to_words(day) + " " + std::string(kMonths[month - 1]);
}

std::string day_month_year(std::uint32_t day, std::uint32_t month, std::uint32_t year) {
  return day_month(day, month) + " " + number_to_words(year);
}

}  // namespace

std::optional<std::string> parse_day_month_year(std::string_view text) {
  const std::string lower = unicode::toLowerFull(text);
  const std::vector<std::string_view> words = unicode::splitWhiteSpace(lower);
  // A word after the year would be left out.
  if (words.size() < 2 || words.size() > 3) return std::nullopt;
  // strip_ordinal_suffixes lets "5th" read as day 5.
  const std::optional<std::uint32_t> day = read_u32(strip_ordinal_suffixes(words[0]));
  if (!day || *day < 1 || *day > 31) return std::nullopt;
  std::string_view month_word = words[1];
  // Commas after the month only ever separate it from a year.
  if (words.size() == 3) {
    while (month_word.ends_with(',')) month_word.remove_suffix(1);
  }
  const std::uint32_t month = month_number(month_word, kEnglishMonths);
  if (month == 0) return std::nullopt;
  if (words.size() == 2) return day_month(*day, month);
  // Only a four-digit year is taken, so "5 march 24" is no date here.
  if (words[2].size() != 4) return std::nullopt;
  const std::optional<std::uint32_t> year = read_u32(words[2]);
  if (!year) return std::nullopt;
  return day_month_year(*day, month, *year);
}

std::optional<std::string> parse_month_day_year(std::string_view text) {
  const std::optional<MonthDayYear> date = read_english_month_date(unicode::toLowerFull(text));
  if (!date) return std::nullopt;
  if (date->year) return day_month_year(date->day, date->month, *date->year);
  return day_month(date->day, date->month);
}

std::optional<std::string> parse(std::string_view text) {
  const std::string_view s = unicode::trim(text);
  if (s.empty()) return std::nullopt;
  if (const std::optional<std::uint32_t> decade = read_decade(s)) return number_to_words(*decade) + " ka dashak";
  if (std::optional<std::string> spoken = parse_day_month_year(s)) return spoken;
  if (std::optional<std::string> spoken = parse_month_day_year(s)) return spoken;
  const std::optional<DatePieces> pieces = read_numeric_date(s, false);
  // The fields come back in written order. The first must be a day from 1 to 31 and the second a
  // month from 1 to 12, so "13/05/2024" passes and "05/13/2024" does not.
  if (!pieces || pieces->first < 1 || pieces->first > 31 || pieces->second < 1 || pieces->second > 12) {
    return std::nullopt;
  }
  return day_month_year(pieces->first, pieces->second, pieces->third);
}

}  // namespace textnorm::tn::hi::date
