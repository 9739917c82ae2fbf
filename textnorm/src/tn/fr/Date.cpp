/*
 * Reads French dates into words. parse tries, in order, a decade ("les annees ..."), a French
 * day-month text with an optional year, an English month-date form, and numeric day, month and
 * year pieces. Every form is spoken as the day ("premier" for 1), the French month name and, when
 * present, the year in cardinal words.
 */
#include "textnorm/src/tn/DateForms.h"
#include "textnorm/src/tn/fr/NumberWords.h"
#include "textnorm/src/tn/fr/Taggers.h"
#include "textnorm/src/unicode/CaseMapping.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <array>
#include <vector>

namespace textnorm::tn::fr::date {

namespace {

// Expects month to be 1 to 12, since it indexes kMonths[month - 1]. Day 2 of month 3 reads "deux
// mars".
std::string day_month(std::uint32_t day, std::uint32_t month) {
  return (day == 1 ? std::string("premier") : number_to_words(day)) + " " + std::string(kMonths[month - 1]);
}

// The year follows the day and month, so 1, 1, 2024 reads "premier janvier deux mille
// vingt-quatre".
std::string day_month_year(std::uint32_t day, std::uint32_t month, std::uint32_t year) {
  return day_month(day, month) + " " + verbalize_year(year);
}

// "1er", "2eme", "2e", "21": the day without its ordinal ending.
std::optional<std::uint32_t> read_day(std::string_view token) {
  while (token.ends_with("er")) token.remove_suffix(2);
  while (token.ends_with("eme")) token.remove_suffix(3);
  while (token.ends_with('e')) token.remove_suffix(1);
  // "1er" has lost "er" and "2eme" has lost "eme" by now, so only digits remain to be read.
  const std::optional<std::uint32_t> day = read_u32(token);
  // A day must lie between 1 and 31; the month is not checked against it.
  if (!day || *day < 1 || *day > 31) return std::nullopt;
  return day;
}

// "1er janvier 2024", "2 mars": a word after the year would be left out.
std::optional<std::string> parse_french_date(std::string_view text) {
  // The text is lower-cased so month names match whatever their capitals.
  const std::string lower = unicode::toLowerFull(text);
  const std::vector<std::string_view> tokens = unicode::splitWhiteSpace(lower);
  // Only "day month" or "day month year" is accepted.
  if (tokens.size() < 2 || tokens.size() > 3) return std::nullopt;
  const std::optional<std::uint32_t> day = read_day(tokens[0]);
  if (!day) return std::nullopt;
  // month_number returns 0 when the token is not one of kMonths.
  const std::uint32_t month = month_number(tokens[1], kMonths);
  if (month == 0) return std::nullopt;
  if (tokens.size() == 2) return day_month(*day, month);
  // The year must be exactly four characters long, so "24" is refused.
  if (tokens[2].size() != 4) return std::nullopt;
  const std::optional<std::uint32_t> year = read_u32(tokens[2]);
  if (!year) return std::nullopt;
  return day_month_year(*day, month, *year);
}

}  // namespace

// Years are plain cardinals, so 1999 reads "mille neuf cent quatre-vingt-dix-neuf".
std::string verbalize_year(std::uint32_t year) { return year == 0 ? "zero" : number_to_words(year); }

std::optional<std::string> parse(std::string_view text) {
  const std::string_view s = unicode::trim(text);
  if (s.empty()) return std::nullopt;
  if (const std::optional<std::uint32_t> decade = read_decade(s)) return "les annees " + number_to_words(*decade);
  if (std::optional<std::string> spoken = parse_french_date(s)) return spoken;
  // The English form is matched on lower-cased text, and a missing year gives only the day and
  // month.
  if (const std::optional<MonthDayYear> date = read_english_month_date(unicode::toLowerFull(s))) {
    if (date->year) return day_month_year(date->day, date->month, *date->year);
    return day_month(date->day, date->month);
  }
  // The three numeric pieces are taken as day, month and year.
  const std::optional<DatePieces> pieces = read_day_month_year(s);
  if (!pieces) return std::nullopt;
  return day_month_year(pieces->first, pieces->second, pieces->third);
}

}  // namespace textnorm::tn::fr::date
