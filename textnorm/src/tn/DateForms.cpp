/*
 * Recognises date shapes without speaking them: each reader returns numbers, and the caller
 * chooses the words. read_u32 underlies all of them. read_english_month_date matches a name from
 * kEnglishMonths, then a day and an optional year. read_numeric_date splits a digit date into
 * three pieces, and read_day_month_year narrows that result with range and length limits.
 */
#include "textnorm/src/tn/DateForms.h"

#include "textnorm/src/unicode/WhiteSpace.h"

#include <algorithm>
#include <limits>

namespace textnorm::tn {

std::optional<std::uint32_t> read_u32(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // The 64-bit accumulator is checked after every digit, so it cannot wrap; "4294967296" fails
    // on its last digit.
    if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

std::string_view strip_ordinal_suffixes(std::string_view text) {
  for (std::string_view suffix : {"st", "nd", "rd", "th"}) {
    while (text.ends_with(suffix)) text.remove_suffix(suffix.size());
  }
  return text;
}

std::uint32_t month_number(std::string_view word, std::span<const std::string_view, 12> names) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == word) return static_cast<std::uint32_t>(i + 1);
  }
  return 0;
}

std::optional<std::uint32_t> read_decade(std::string_view text) {
  if (text.size() != 5 || text.back() != 's') return std::nullopt;
  const std::optional<std::uint32_t> year = read_u32(text.substr(0, 4));
  // "1980s" passes; "1985s" fails because it does not end a decade, and "0990s" because 990 is not
  // past 999.
  if (!year || *year <= 999 || *year % 10 != 0) return std::nullopt;
  return year;
}

namespace {

bool isSeparator(char c) { return c == ' ' || c == ','; }

std::optional<std::uint32_t> readDay(std::string_view text) {
  const std::optional<std::uint32_t> day = read_u32(strip_ordinal_suffixes(unicode::trim(text)));
  if (!day || *day < 1 || *day > 31) return std::nullopt;
  return day;
}

bool isFourDigits(std::string_view text) { return text.size() == 4 && read_u32(text).has_value(); }

}  // namespace

std::optional<MonthDayYear> read_english_month_date(std::string_view lower) {
  for (std::size_t i = 0; i < kEnglishMonths.size(); ++i) {
    const std::string_view name = kEnglishMonths[i];
    if (!lower.starts_with(name)) continue;
    std::string_view rest = lower.substr(name.size());
    // The name must end at a separator or at the end of the text, so "mayor" is not read as "may".
    if (!rest.empty() && !isSeparator(rest.front())) continue;
    while (!rest.empty() && isSeparator(rest.front())) rest.remove_prefix(1);
    // A month name with nothing after it is rejected outright; no other name is tried.
    if (rest.empty()) return std::nullopt;
    MonthDayYear date;
    date.month = static_cast<std::uint32_t>(i + 1);
    std::string_view day_text = rest;
    if (const std::size_t comma = rest.find(','); comma != std::string_view::npos) {
      // What follows the comma must be the year, or the comma and the words
      // after it would be left out.
      day_text = rest.substr(0, comma);
      date.year = read_u32(unicode::trim(rest.substr(comma + 1)));
      if (!date.year) return std::nullopt;
    } else if (const std::size_t space = rest.find(' '); space != std::string_view::npos) {
      const std::string_view first = rest.substr(0, space);
      const std::string_view second = rest.substr(space + 1);
      // When the word after the space is not a four-digit year, day_text keeps the whole rest and
      // readDay rejects it: "march 3 apples" is not read.
      if (read_u32(strip_ordinal_suffixes(first)) && isFourDigits(second)) {
        day_text = first;
        date.year = read_u32(second);
      }
    }
    const std::optional<std::uint32_t> day = readDay(day_text);
    if (!day) return std::nullopt;
    date.day = *day;
    return date;
  }
  return std::nullopt;
}

std::optional<DatePieces> read_numeric_date(std::string_view text, bool full_stops) {
  char mark = 0;
  // Two dots win first, then any slash, then two dashes; a text with a single slash finds no
  // second mark and is rejected below.
  if (full_stops && std::count(text.begin(), text.end(), '.') == 2) {
    mark = '.';
  } else if (text.find('/') != std::string_view::npos) {
    mark = '/';
  } else if (std::count(text.begin(), text.end(), '-') == 2) {
    mark = '-';
  } else {
    return std::nullopt;
  }
  const std::size_t a = text.find(mark);
  const std::size_t b = text.find(mark, a + 1);
  if (b == std::string_view::npos) return std::nullopt;
  const std::optional<std::uint32_t> first = read_u32(text.substr(0, a));
  const std::optional<std::uint32_t> second = read_u32(text.substr(a + 1, b - a - 1));
  const std::optional<std::uint32_t> third = read_u32(text.substr(b + 1));
  if (!first || !second || !third) return std::nullopt;
  // The first mark's index equals the first piece's length: "2024/3/5" gives 2024, 3, 5 and length
  // 4.
  return DatePieces{*first, *second, *third, a};
}

std::optional<DatePieces> read_day_month_year(std::string_view text) {
  const std::optional<DatePieces> pieces = read_numeric_date(text, true);
  if (!pieces || pieces->first < 1 || pieces->first > 31 || pieces->second < 1 || pieces->second > 12) {
    return std::nullopt;
  }
  // The mark at first_length is searched for again to measure the month and year pieces:
  // "24.12.2026" gives lengths 2, 2 and 4.
  const std::size_t second_mark = text.find(text[pieces->first_length], pieces->first_length + 1);
  const std::size_t month_length = second_mark - pieces->first_length - 1;
  const std::size_t year_length = text.size() - second_mark - 1;
  const bool dotted = text[pieces->first_length] == '.';
  // Two-digit years are refused after full stops, so "1.2.20" fails while "24/12/26" passes.
  if (pieces->first_length > 2 || month_length > 2 || (year_length != 4 && (dotted || year_length != 2))) {
    return std::nullopt;
  }
  return pieces;
}

}  // namespace textnorm::tn
