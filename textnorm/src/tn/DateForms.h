#pragma once

// The written date shapes the date taggers of every language share: a
// decade ("1980s"), a date led by an English month name ("march 3rd, 2024")
// and an all-digit date ("1.2.2020", "2024/3/5"). Each language speaks what
// they read in its own words. A shape that would leave out a word, a number
// or a mark of its text is not read at all.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace textnorm::tn {

inline constexpr std::array<std::string_view, 12> kEnglishMonths{
    "january", "february", "march",     "april",   "may",      "june",
    "july",    "august",   "september", "october", "november", "december"};

// All ASCII digits, read as an unsigned 32-bit value; nothing for any other
// text or a value past 32 bits.
std::optional<std::uint32_t> read_u32(std::string_view text);

// `text` without the English ordinal suffixes at its end: "st", then "nd",
// then "rd", then "th", each as often as it repeats.
std::string_view strip_ordinal_suffixes(std::string_view text);

// The number (1 to 12) of `word` among `names`, or 0.
std::uint32_t month_number(std::string_view word, std::span<const std::string_view, 12> names);

// "1980s": four digits of a year past 999 that ends a decade, then a
// lower-case "s".
std::optional<std::uint32_t> read_decade(std::string_view text);

struct MonthDayYear {
  std::uint32_t month = 0;
  std::uint32_t day = 0;
  std::optional<std::uint32_t> year;
};

// An English month name leading `lower` (lower-cased and trimmed), then the
// day (1 to 31, ordinal suffixes allowed) and an optional year: after a
// comma any digits, after a space exactly four ("march 3", "march 3rd, 2024",
// "march 3 2024", "march, 3").
std::optional<MonthDayYear> read_english_month_date(std::string_view lower);

struct DatePieces {
  std::uint32_t first = 0;
  std::uint32_t second = 0;
  std::uint32_t third = 0;
  std::size_t first_length = 0;  // the digits written in the first piece
};

// Three all-digit pieces: split at '.' when the text holds exactly two of
// them (only with `full_stops`), else at '/' when it holds one, else at '-'
// when it holds exactly two.
std::optional<DatePieces> read_numeric_date(std::string_view text, bool full_stops);

// A day-month-year date written in digits: a day (1 to 31) and a month (1 to
// 12) of one or two digits, then a year of four digits, or of two after
// slashes or dashes ("24.12.2026", "24/12/26"). Nothing for anything else:
// "1.2.3" is a version, "10-15-20" no date.
std::optional<DatePieces> read_day_month_year(std::string_view text);

}  // namespace textnorm::tn
