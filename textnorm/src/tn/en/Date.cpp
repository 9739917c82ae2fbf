/*
 * Reads English dates and says them. parse tries decades, a word date after "the", word dates,
 * numeric dates, quarters, eras and then bare years, and the first reading that succeeds wins.
 * verbalize_year is the shared year reading: decades, quarters and eras build on it. The month
 * table maps abbreviations and full names to 1-based months, and kDayOrdinals gives the day words.
 */
#include "textnorm/src/text/TextEdits.h"
#include "textnorm/src/tn/en/NumberWords.h"
#include "textnorm/src/tn/en/Taggers.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <algorithm>
#include <array>
#include <vector>

namespace textnorm::tn::en::date {

using edit::asciiLower;
using edit::asciiUpper;
using edit::splitAt;

namespace {

constexpr std::array<std::string_view, 12> kMonths{"january", "february", "march",     "april",   "may",      "june",
                                                   "july",    "august",   "september", "october", "november", "december"};

struct MonthWord {
  std::string_view written;
  std::size_t month;
};

// month is 1-based and indexes kMonths at month - 1. "may" has one entry, and September also has
// "sept".
constexpr std::array<MonthWord, 24> kMonthWords{{{"jan", 1},  {"january", 1},   {"feb", 2},     {"february", 2},
                                                 {"mar", 3},  {"march", 3},     {"apr", 4},     {"april", 4},
                                                 {"may", 5},  {"jun", 6},       {"june", 6},    {"jul", 7},
                                                 {"july", 7}, {"aug", 8},       {"august", 8},  {"sep", 9},
                                                 {"sept", 9}, {"september", 9}, {"oct", 10},    {"october", 10},
                                                 {"nov", 11}, {"november", 11}, {"dec", 12},    {"december", 12}}};

// Indexed by day - 1. ordinal_word reads it with no check, so each caller keeps n within 1 to 31.
constexpr std::array<std::string_view, 31> kDayOrdinals{
    "first",        "second",        "third",         "fourth",       "fifth",        "sixth",
    "seventh",      "eighth",        "ninth",         "tenth",        "eleventh",     "twelfth",
    "thirteenth",   "fourteenth",    "fifteenth",     "sixteenth",    "seventeenth",  "eighteenth",
    "nineteenth",   "twentieth",     "twenty first",  "twenty second", "twenty third", "twenty fourth",
    "twenty fifth", "twenty sixth",  "twenty seventh", "twenty eighth", "twenty ninth", "thirtieth",
    "thirty first"};

// Maps a decade reading's last word to its plural.
constexpr std::array<std::array<std::string_view, 2>, 11> kDecadePlurals{{{"ten", "tens"},
                                                                          {"twenty", "twenties"},
                                                                          {"thirty", "thirties"},
                                                                          {"forty", "forties"},
                                                                          {"fifty", "fifties"},
                                                                          {"sixty", "sixties"},
                                                                          {"seventy", "seventies"},
                                                                          {"eighty", "eighties"},
                                                                          {"ninety", "nineties"},
                                                                          {"hundred", "hundreds"},
                                                                          {"thousand", "thousands"}}};

std::string words(std::uint32_t n) { return number_to_words(n); }

// Removes every trailing point, so "Jan." gives "Jan".
std::string_view withoutTrailingPoints(std::string_view text) {
  while (!text.empty() && text.back() == '.') text.remove_suffix(1);
  return text;
}

// Standard unsigned decimal: an optional leading "+", then digits; nothing
// when it does not fit 32 bits.
std::optional<std::uint32_t> parseUnsigned(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  // A text of only "+" leaves nothing after the sign for this check.
  if (!is_ascii_digits(text)) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > UINT32_MAX) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

std::optional<std::string> decade(std::string_view s) {
  std::string d(s);
  // "1950 s" becomes "1950s" by erasing the space before the s.
  if (d.size() >= 2 && d.ends_with(" s")) d.erase(d.size() - 2, 1);
  if (d.size() <= 1 || d.back() != 's') return std::nullopt;
  d.pop_back();
  // "1950's", "20's": the decade's plural written with an apostrophe.
  if (d.ends_with('\'')) d.pop_back();
  if (d.starts_with('\'')) d.erase(0, 1);
  if (!is_ascii_digits(d)) return std::nullopt;
  // Four digits must be at least 1000 and end in 0. The last word of the year reading is made
  // plural, so 1950 gives "nineteen fifties", 1900 gives "nineteen hundreds" and 2010 gives
  // "twenty tens".
  if (d.size() == 4) {
    const std::optional<std::uint32_t> value = parseUnsigned(d);
    if (!value || *value < 1000 || *value % 10 != 0) return std::nullopt;
    const std::string reading = verbalize_year(*value);
    std::vector<std::string_view> parts = unicode::splitWhiteSpace(reading);
    const std::optional<std::string> plural = pluralize_decade_word(parts.back());
    if (!plural) return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
      out += parts[i];
      out += ' ';
    }
    return out + *plural;
  }
  if (d.size() == 2) {
    // For example, "20s" gives "twenties", and "25s" fails the check below.
    const std::uint32_t value = static_cast<std::uint32_t>((d[0] - '0') * 10 + (d[1] - '0'));
    if (value % 10 != 0) return std::nullopt;
    return pluralize_decade_word(words(value));
  }
  return std::nullopt;
}

std::optional<std::string> quarter(std::string_view s) {
  // The count comes before the Q and the year after it ("3Q24", "2Q 2024").
  const std::size_t q = s.find_first_of("Qq");
  if (q == std::string_view::npos) return std::nullopt;
  const std::optional<std::uint32_t> number = parseUnsigned(unicode::trim(s.substr(0, q)));
  if (!number || *number < 1 || *number > 4) return std::nullopt;
  const std::string_view year = unicode::trim(s.substr(q + 1));
  if (!is_ascii_digits(year) || (year.size() != 2 && year.size() != 4)) return std::nullopt;
  // The dereference holds because the year was just checked to be two or four digits. For "3Q24"
  // the result is "the third quarter of" followed by the words of 24.
  return "the " + ordinal_word(*number) + " quarter of " + verbalize_year(*parseUnsigned(year));
}

std::optional<std::string> era(std::string_view s) {
  const std::size_t space = s.rfind(' ');
  if (space == std::string_view::npos) return std::nullopt;
  std::string marker;
  // The marker is the last space-separated word, upper-cased and stripped of points, so "b.c."
  // gives "BC".
  for (char c : asciiUpper(unicode::trim(s.substr(space + 1)))) {
    if (c != '.') marker += c;
  }
  if (marker != "AD" && marker != "BC") return std::nullopt;
  const std::optional<std::uint32_t> year = parseUnsigned(unicode::trim(s.substr(0, space)));
  // Digits are checked again because parseUnsigned accepts a leading "+", which an era year may
  // not have.
  if (!year || !is_ascii_digits(unicode::trim(s.substr(0, space)))) return std::nullopt;
  return verbalize_year(*year) + " " + marker;
}

std::optional<std::string> bareYear(std::string_view s) {
  if (s.size() != 4 || !is_ascii_digits(s)) return std::nullopt;
  const std::uint32_t v = *parseUnsigned(s);
  // Only 1000 to 2099 qualify, and whole hundreds such as 1900 or 2000 are rejected.
  if (v < 1000 || v > 2099 || v % 100 == 0) return std::nullopt;
  return verbalize_year(v);
}

}  // namespace

std::string verbalize_year(std::uint32_t y) {
  if (y == 0) return "zero";
  if (y < 100) return words(y);
  const std::uint32_t r = y % 100;
  auto tail = [&] { return r < 10 ? "oh " + words(r) : words(r); };
  // Three digits: 905 gives "nine oh five" and 900 gives "nine hundred".
  if (y < 1000) {
    if (r == 0) return words(y / 100) + " hundred";
    return words(y / 100) + " " + tail();
  }
  // Only two halves of two digits each are said as a year; 10100 split
  // would be "one hundred one hundred".
  if (y >= 10000) return words(y);
  // 1900 gives "nineteen hundred", while 3000 falls to the next line and gives "three thousand".
  if (r == 0 && y % 1000 != 0) return words(y / 100) + " hundred";
  if (r == 0) return words(y / 1000) + " thousand";
  // 2001 to 2009 read as "two thousand" plus the digit. Other years split into two halves, so 1984
  // gives "nineteen eighty four" and 1905 gives "nineteen oh five".
  if (y >= 2001 && y <= 2009) return "two thousand " + words(r);
  return words(y / 100) + " " + tail();
}

std::optional<std::string> parse_month(std::string_view text) {
  // For example, "Sept." becomes "sept" and then "september".
  const std::string lowered = asciiLower(withoutTrailingPoints(unicode::trim(text)));
  for (const MonthWord& word : kMonthWords) {
    if (lowered == word.written) return std::string(kMonths[word.month - 1]);
  }
  return std::nullopt;
}

std::optional<std::string> month_num_name(std::uint32_t n) {
  if (n < 1 || n > 12) return std::nullopt;
  return std::string(kMonths[n - 1]);
}

std::string ordinal_word(std::uint32_t n) { return std::string(kDayOrdinals[n - 1]); }

std::optional<std::uint32_t> parse_day(std::string_view text) {
  std::string_view t = unicode::trim(text);
  // Each suffix is stripped repeatedly, in this order, and none is matched against the number.
  for (std::string_view suffix : {"st", "nd", "rd", "th"}) {
    while (t.ends_with(suffix)) t.remove_suffix(suffix.size());
  }
  if (!is_ascii_digits(t)) return std::nullopt;
  const std::optional<std::uint32_t> day = parseUnsigned(t);
  if (!day || *day < 1 || *day > 31) return std::nullopt;
  return day;
}

std::optional<std::string> parse_year_field(std::string_view text) {
  if (!is_ascii_digits(text)) return std::nullopt;
  // Two digits with a leading zero are spelled ("05"), other two-digit years are counted, four
  // digits take the year reading, and any other length gives nothing.
  if (text.size() == 2) {
    if (text.front() == '0') return spell_digits(text);
    return words(*parseUnsigned(text));
  }
  if (text.size() == 4) return verbalize_year(*parseUnsigned(text));
  return std::nullopt;
}

std::optional<std::string> pluralize_decade_word(std::string_view word) {
  for (const auto& [singular, plural] : kDecadePlurals) {
    if (word == singular) return std::string(plural);
  }
  return std::nullopt;
}

std::string with_year(std::string_view base, const std::optional<std::string>& year, bool comma) {
  if (!year) return std::string(base);
  return std::string(base) + (comma ? ", " : " ") + *year;
}

std::optional<std::string> parse_word_date(std::string_view text) {
  // A comma or a dash before the first word belongs to the words before the
  // date ("Friday, March 3"), and one after the last to the words after it
  // ("On May 5, we met"): the date does not take it.
  const std::string_view t = unicode::trim(text);
  // A comma or dash at either end rejects the text.
  if (t.empty() || t.front() == ',' || t.front() == '-' || t.back() == ',' || t.back() == '-') return std::nullopt;
  std::string spaced(text);
  for (char& c : spaced) {
    // Commas and dashes become spaces, so "March 3, 2024" and "3-March-2024" both split into three
    // parts.
    if (c == ',' || c == '-') c = ' ';
  }
  const std::vector<std::string_view> parts = unicode::splitWhiteSpace(spaced);
  if (parts.size() != 2 && parts.size() != 3) return std::nullopt;
  std::optional<std::string> year;
  if (parts.size() == 3) {
    // A third part must be four digits once its trailing points are removed.
    const std::string_view field = withoutTrailingPoints(unicode::trim(parts[2]));
    if (field.size() != 4 || !is_ascii_digits(field)) return std::nullopt;
    year = verbalize_year(*parseUnsigned(field));
  }
  // If the text had any comma, the output puts a comma before the year.
  const bool comma = text.find(',') != std::string_view::npos;
  std::string base;
  // Month first gives "march third"; day first gives "the third of march".
  if (const std::optional<std::string> month = parse_month(parts[0])) {
    const std::optional<std::uint32_t> day = parse_day(parts[1]);
    if (!day) return std::nullopt;
    base = *month + " " + ordinal_word(*day);
  } else {
    const std::optional<std::uint32_t> day = parse_day(parts[0]);
    const std::optional<std::string> month2 = parse_month(parts[1]);
    if (!day || !month2) return std::nullopt;
    // A number and a comma before a month is a count of its own ("No. 1,
    // June 1980"), not the month's day.
    if (t.find_first_of(" ,") != std::string_view::npos && t[t.find_first_of(" ,")] == ',') return std::nullopt;
    base = "the " + ordinal_word(*day) + " of " + *month2;
  }
  return with_year(base, year, comma);
}

std::optional<std::string> parse_numeric_date(std::string_view s) {
  char separator = 0;
  for (char candidate : {'/', '-', '.'}) {
    // The separator must occur exactly twice; '/', '-' and '.' are tried in that order.
    if (std::count(s.begin(), s.end(), candidate) == 2) {
      separator = candidate;
      break;
    }
  }
  if (separator == 0) return std::nullopt;
  const std::vector<std::string_view> raw = splitAt(s, separator);
  const std::string_view a = unicode::trim(raw[0]);
  const std::string_view b = unicode::trim(raw[1]);
  const std::string_view c = unicode::trim(raw[2]);
  // A month word may lead the numeric form ("Jan/5/2024").
  if (const std::optional<std::string> month = parse_month(a)) {
    const std::optional<std::uint32_t> day = parse_day(b);
    const std::optional<std::string> year = parse_year_field(c);
    if (!day || !year) return std::nullopt;
    return *month + " " + ordinal_word(*day) + " " + *year;
  }
  // A four-digit first field is read as year, month, day ("2024-03-05"), and month_num_name
  // rejects a month above 12.
  if (a.size() == 4) {
    const std::optional<std::uint32_t> year = parseUnsigned(a);
    const std::optional<std::uint32_t> monthNumber = parseUnsigned(b);
    const std::optional<std::uint32_t> day = parse_day(c);
    if (!year || !monthNumber || !day) return std::nullopt;
    const std::optional<std::string> month = month_num_name(*monthNumber);
    if (!month) return std::nullopt;
    return *month + " " + ordinal_word(*day) + " " + verbalize_year(*year);
  }
  // Numbers joined by points are a date only with a four-digit year or a day
  // and a month of two digits each ("13.05.20"); "2.1.90" is a version.
  if (separator == '.' && c.size() != 4 && (a.size() != 2 || b.size() != 2)) return std::nullopt;
  const std::optional<std::string> year = parse_year_field(c);
  const std::optional<std::uint32_t> first = parseUnsigned(a);
  const std::optional<std::uint32_t> second = parseUnsigned(b);
  if (!year || !first || !second) return std::nullopt;
  // A first number up to 12 is taken as the month ("03/05/2024" gives "march fifth"). A second
  // number of 0 also lands in this branch and is then rejected by the day check.
  if (*first <= 12 || *second == 0) {
    const std::optional<std::string> month = month_num_name(*first);
    if (!month || *second < 1 || *second > 31) return std::nullopt;
    return *month + " " + ordinal_word(*second) + " " + *year;
  }
  const std::optional<std::string> month = month_num_name(*second);
  // With a first number above 12 the day comes first: "13/05/2024" gives "the thirteenth of may".
  if (*first > 31 || !month) return std::nullopt;
  return "the " + ordinal_word(*first) + " of " + *month + " " + *year;
}

std::optional<std::string> parse(std::string_view text) {
  const std::string_view s = unicode::trim(text);
  if (s.empty()) return std::nullopt;
  // Decades are tried first, so "1950s" never reaches the date forms.
  if (std::optional<std::string> answer = decade(s)) return answer;
  if (s.size() > 3 && s.starts_with("the ")) {
    const std::optional<std::string> answer = parse_word_date(s.substr(4));
    // After "the", only the day-first reading is kept, since it already begins with "the".
    if (answer && answer->starts_with("the ")) return answer;
  }
  if (std::optional<std::string> answer = parse_word_date(s)) return answer;
  if (std::optional<std::string> answer = parse_numeric_date(s)) return answer;
  if (std::optional<std::string> answer = quarter(s)) return answer;
  if (std::optional<std::string> answer = era(s)) return answer;
  // A bare four-digit year is the last resort.
  return bareYear(s);
}

}  // namespace textnorm::tn::en::date
