#include "textnorm/src/tn/NumberRanges.h"

#include "textnorm/src/unicode/CaseMapping.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <algorithm>

namespace textnorm::tn {

namespace {

constexpr std::string_view kEnDash = "\u2013";

// In bytes: "1.000.000-2.000.000 Kilometer pro Stunde" is about the longest
// range a text writes.
constexpr std::size_t kLongestRange = 48;

bool is_range_digit(char c) { return c >= '0' && c <= '9'; }

std::optional<std::string> first_reading(std::span<const QuantityReader> readers, std::string_view text) {
  for (QuantityReader reader : readers) {
    if (std::optional<std::string> answer = reader(text)) return answer;
  }
  return std::nullopt;
}

// A plain number: digits, and single marks between digits.
bool plain_number(std::string_view text) {
  if (text.empty() || !is_range_digit(text.front()) || !is_range_digit(text.back())) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (is_range_digit(text[i])) continue;
    if ((text[i] != ',' && text[i] != '.') || !is_range_digit(text[i + 1])) return false;
  }
  return true;
}

// "9:00", "17:30 Uhr": hours, a colon and two digits of minutes, then at
// most a word.
bool clock_time(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon > 2 || colon + 3 > text.size()) return false;
  for (std::size_t i = 0; i < colon + 3; ++i) {
    if (i != colon && !is_range_digit(text[i])) return false;
  }
  return colon + 3 == text.size() || text[colon + 3] == ' ';
}

// A clock time and the word after it, which its reading must already say
// ("17:30 Uhr" is "siebzehn uhr dreissig"): the word is said once.
std::optional<std::string> read_clock(QuantityReader clock, std::string_view end) {
  const std::size_t space = end.find(' ');
  std::optional<std::string> spoken = clock(end.substr(0, space));
  if (!spoken || space == std::string_view::npos) return spoken;
  const std::string word = unicode::toLowerFull(unicode::trim(end.substr(space)));
  if ((" " + *spoken + " ").find(" " + word + " ") == std::string::npos) return std::nullopt;
  return spoken;
}

struct Split {
  std::string_view first;
  std::string_view last;
};

// The two ends around the first dash that follows a digit.
std::optional<Split> split_at_dash(std::string_view text) {
  for (std::size_t i = 1; i < text.size(); ++i) {
    std::size_t after = 0;
    std::size_t before = i;
    if (text[i] == '-') {
      after = i + 1;
      // "1907 - 1945": a hyphen set off by a space on both sides.
      if (text[i - 1] == ' ' && after < text.size() && text[after] == ' ') {
        --before;
        ++after;
      }
    } else if (text[i] == kEnDash.front() && text.substr(i).starts_with(kEnDash)) {
      after = i + kEnDash.size();
      if (after < text.size() && text[after] == ' ') ++after;
      if (text[i - 1] == ' ') --before;
    } else {
      continue;
    }
    if (before == 0 || after >= text.size() || !is_range_digit(text[before - 1]) || !is_range_digit(text[after])) {
      return std::nullopt;
    }
    return Split{text.substr(0, before), text.substr(after)};
  }
  return std::nullopt;
}

// Whether every mark of a plain number stands before exactly three digits
// ("1.000", "12 500"): it groups thousands; else it is a decimal mark.
bool groups_thousands(std::string_view number) {
  std::size_t run = 0;
  bool marked = false;
  for (char c : number) {
    if (is_range_digit(c)) {
      ++run;
      continue;
    }
    if (marked ? run != 3 : run > 3) return false;
    marked = true;
    run = 0;
  }
  return !marked || run == 3;
}

// A plain number as a count when its marks group thousands, else as a
// decimal or not at all; any other end (with its unit or currency) by the
// quantities.
std::optional<std::string> read_end(const RangeWords& words, std::string_view end) {
  if (plain_number(end)) return groups_thousands(end) ? words.cardinal(end) : words.decimal(end);
  if (clock_time(end)) return words.clock != nullptr ? read_clock(words.clock, end) : std::nullopt;
  // A number and its unit or currency, with at most one space between.
  if (std::count(end.begin(), end.end(), ' ') > 1) return std::nullopt;
  return first_reading(words.quantities, end);
}

// "90-60-90": three plain numbers or more joined by hyphens, each read on
// its own, parted by commas; a leading zero ("2024-05-03") is a code's or a
// date's, no count's.
std::optional<std::string> read_number_list(std::string_view text, const RangeWords& words) {
  if (std::count(text.begin(), text.end(), '-') < 2) return std::nullopt;
  std::string out;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('-', start), text.size());
    const std::string_view number = text.substr(start, end - start);
    if (!plain_number(number) || (number.size() > 1 && number.front() == '0')) return std::nullopt;
    const std::optional<std::string> spoken = read_end(words, number);
    if (!spoken) return std::nullopt;
    if (!out.empty()) out += ", ";
    out += *spoken;
    start = end + 1;
  }
  return out;
}

}  // namespace

std::optional<std::string> read_range(std::string_view text, const RangeWords& words) {
  // Most spans a sentence asks are longer than any range or hold no dash.
  if (text.size() > kLongestRange) return std::nullopt;
  const std::string_view t = unicode::trim(text);
  if (t.find('-') == std::string_view::npos && t.find(kEnDash) == std::string_view::npos) return std::nullopt;
  if (std::optional<std::string> list = read_number_list(t, words)) return list;
  const std::optional<Split> ends = split_at_dash(t);
  if (!ends || !(plain_number(ends->first) || (clock_time(ends->first) && is_range_digit(ends->first.back())))) {
    return std::nullopt;
  }
  const std::optional<std::string> first = read_end(words, ends->first);
  if (!first) return std::nullopt;
  const std::optional<std::string> last = read_end(words, ends->last);
  if (!last) return std::nullopt;
  return *first + " " + std::string(words.range) + " " + *last;
}

}  // namespace textnorm::tn
