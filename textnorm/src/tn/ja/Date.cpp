/*
 * Turns a written date into Japanese romaji words. parse trims the text and tries four readers in
 * turn, and the first that matches wins: a decade, a date marked with 年/月/日, an English month-name
 * date read from the lowercased text, and a plain numeric date written year first. Full dates go
 * through full_date, which reads the year as a number and then calls month_to_romaji and
 * day_to_romaji. Those two are exported so other readers can reuse the same month and day words.
 */
#include "textnorm/src/tn/DateForms.h"
#include "textnorm/src/tn/ja/NumberWords.h"
#include "textnorm/src/tn/ja/Taggers.h"
#include "textnorm/src/unicode/CaseMapping.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <array>

namespace textnorm::tn::ja::date {

namespace {

// Each mark is matched as a byte substring with find, and size() is the byte length of its
// encoding, so a substr past a found mark skips the whole character.
constexpr std::string_view kYearMark = "\u5E74";   // 年
constexpr std::string_view kMonthMark = "\u6708";  // 月
constexpr std::string_view kDayMark = "\u65E5";    // 日

// A day of the month whose reading is not the regular "<number> nichi".
struct DayReading {
  std::uint32_t day;
  std::string_view reading;
};

// day_to_romaji scans this list in a loop, so the order of entries does not matter. Days not
// listed fall back to the counted form: 5 gives "itsuka", but 11 gives number_to_words(11) + "
// nichi".
constexpr std::array<DayReading, 13> kDayReadings{{{1, "tsuitachi"},
                                                   {2, "futsuka"},
                                                   {3, "mikka"},
                                                   {4, "yokka"},
                                                   {5, "itsuka"},
                                                   {6, "muika"},
                                                   {7, "nanoka"},
                                                   {8, "youka"},
                                                   {9, "kokonoka"},
                                                   {10, "tooka"},
                                                   {14, "juu yokka"},
                                                   {20, "hatsuka"},
                                                   {24, "ni juu yokka"}}};

// Only the year is read as a plain number: (2024, 3, 5) gives "ni sen ni juu yon nen san gatsu
// itsuka".
std::string full_date(std::uint32_t year, std::uint32_t month, std::uint32_t day) {
  return number_to_words(year) + " nen " + month_to_romaji(month) + " " + day_to_romaji(day);
}

// "2024年3月5日" and "2024年3月5": nothing may follow the day.
std::optional<std::string> parse_kanji_date(std::string_view s) {
  // Both marks are required. The year text before 年 is not range-checked, so any value read_u32
  // accepts counts as a year.
  const std::size_t year_at = s.find(kYearMark);
  if (year_at == std::string_view::npos) return std::nullopt;
  const std::optional<std::uint32_t> year = read_u32(s.substr(0, year_at));
  if (!year) return std::nullopt;
  // The month mark is searched only after the year mark, so "3月2024年" finds no month and is
  // rejected.
  const std::string_view after_year = s.substr(year_at + kYearMark.size());
  const std::size_t month_at = after_year.find(kMonthMark);
  if (month_at == std::string_view::npos) return std::nullopt;
  const std::optional<std::uint32_t> month = read_u32(after_year.substr(0, month_at));
  if (!month || *month < 1 || *month > 12) return std::nullopt;
  std::string_view day_text = after_year.substr(month_at + kMonthMark.size());
  // When 日 is present it must close the text, so "5日です" is rejected. The digits before 日 are not
  // trimmed here, so a space before 日 goes to read_u32 unchanged.
  if (const std::size_t day_at = day_text.find(kDayMark); day_at != std::string_view::npos) {
    if (day_at + kDayMark.size() != day_text.size()) return std::nullopt;
    day_text = day_text.substr(0, day_at);
  } else {
    // Without 日, spaces around the day are dropped, which lets "2024年3月 5" read as day 5.
    day_text = unicode::trim(day_text);
  }
  const std::optional<std::uint32_t> day = read_u32(day_text);
  // The day is checked only against 1 to 31 and never against the month, so 2月31日 still reads.
  if (!day || *day < 1 || *day > 31) return std::nullopt;
  return full_date(*year, *month, *day);
}

}  // namespace

// Example: 20 gives "hatsuka", while 21 is not listed and gives number_to_words(21) + " nichi".
std::string day_to_romaji(std::uint32_t day) {
  for (const DayReading& reading : kDayReadings) {
    if (reading.day == day) return std::string(reading.reading);
  }
  return number_to_words(day) + " nichi";
}

std::string month_to_romaji(std::uint32_t month) { return number_to_words(month) + " gatsu"; }

std::optional<std::string> parse(std::string_view text) {
  const std::string_view s = unicode::trim(text);
  if (s.empty()) return std::nullopt;
  // A decade is tried before the dated forms, and its value is read as a number followed by "nen
  // dai".
  if (const std::optional<std::uint32_t> decade = read_decade(s)) return number_to_words(*decade) + " nen dai";
  if (std::optional<std::string> spoken = parse_kanji_date(s)) return spoken;
  // Month names are matched on the fully lowercased text. Without a year, only the month and day
  // are spoken and full_date is skipped.
  if (const std::optional<MonthDayYear> date = read_english_month_date(unicode::toLowerFull(s))) {
    if (date->year) return full_date(*date->year, date->month, date->day);
    return month_to_romaji(date->month) + " " + day_to_romaji(date->day);
  }
  // Year first; a first number below 32 is no year.
  const std::optional<DatePieces> pieces = read_numeric_date(s, false);
  // Only the year-first order is accepted: "2024-03-05" passes, while "5/3/2024" has first = 5 and
  // is rejected. The day is not checked against the month.
  if (!pieces || pieces->first < 32 || pieces->second < 1 || pieces->second > 12 || pieces->third < 1 ||
      pieces->third > 31) {
    return std::nullopt;
  }
  return full_date(pieces->first, pieces->second, pieces->third);
}

}  // namespace textnorm::tn::ja::date
