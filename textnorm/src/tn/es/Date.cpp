/*
 * Speaks Spanish dates in the form day "de" month, optionally followed by "de" year. parse tries a
 * decade, a written Spanish date, an English month date and a numeric day-month-year, in that
 * order, and returns the first that reads. Empty text gives nothing.
 */
#include "textnorm/src/tn/DateForms.h"
#include "textnorm/src/tn/es/NumberWords.h"
#include "textnorm/src/tn/es/Taggers.h"
#include "textnorm/src/unicode/CaseMapping.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <array>
#include <vector>

namespace textnorm::tn::es::date {

namespace {

// The day is read as a cardinal, the first of the month included.
std::string day_month(std::uint32_t day, std::uint32_t month) {
  // Month must be 1..12 because it indexes kMonths.
  return number_to_words(day) + " de " + std::string(kMonths[month - 1]);
}

std::string day_month_year(std::uint32_t day, std::uint32_t month, std::uint32_t year) {
  return day_month(day, month) + " de " + verbalize_year(year);
}

}  // namespace

// Year 0 is said as "cero" rather than being passed to number_to_words.
std::string verbalize_year(std::uint32_t year) { return year == 0 ? "cero" : number_to_words(year); }

// Works on lower-cased text split at white space. The day must be 1..31 whatever the month, and a
// year must be exactly four characters. For example, "5 de Marzo de 2024" gives the words for 5,
// "de", the month, "de" and the words for 2024.
std::optional<std::string> parse_spanish_date(std::string_view text) {
  const std::string lower = unicode::toLowerFull(text);
  const std::vector<std::string_view> tokens = unicode::splitWhiteSpace(lower);
  // "5 de marzo" or "5 de marzo de 2024"; any other word would be left out.
  if (tokens.size() != 3 && tokens.size() != 5) return std::nullopt;
  const std::optional<std::uint32_t> day = read_u32(tokens[0]);
  if (!day || *day < 1 || *day > 31 || tokens[1] != "de") return std::nullopt;
  const std::uint32_t month = month_number(tokens[2], kMonths);
  if (month == 0) return std::nullopt;
  if (tokens.size() == 3) return day_month(*day, month);
  if (tokens[3] != "de" || tokens[4].size() != 4) return std::nullopt;
  const std::optional<std::uint32_t> year = read_u32(tokens[4]);
  if (!year) return std::nullopt;
  return day_month_year(*day, month, *year);
}

std::optional<std::string> parse(std::string_view text) {
  const std::string_view s = unicode::trim(text);
  if (s.empty()) return std::nullopt;
  // A decade comes back as "los anos" followed by its number in words.
  if (const std::optional<std::uint32_t> decade = read_decade(s)) return "los anos " + number_to_words(*decade);
  if (std::optional<std::string> spoken = parse_spanish_date(s)) return spoken;
  if (const std::optional<MonthDayYear> date = read_english_month_date(unicode::toLowerFull(s))) {
    if (date->year) return day_month_year(date->day, date->month, *date->year);
    return day_month(date->day, date->month);
  }
  // Numeric pieces are taken as day, month and year, in that order.
  const std::optional<DatePieces> pieces = read_day_month_year(s);
  if (!pieces) return std::nullopt;
  return day_month_year(pieces->first, pieces->second, pieces->third);
}

}  // namespace textnorm::tn::es::date
