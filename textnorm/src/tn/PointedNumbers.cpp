/*
 * Reads digit strings whose marks carry meaning: integers grouped by commas or spaces (optionally
 * the Indian way), versions of three or more dotted digit runs, and telephone-number shapes.
 * digit_groups gives the lengths of the digit runs between one mark, and both read_version and
 * has_phone_shape build on it; read_version walks the text again with those lengths to cut each
 * run out.
 */
#include "textnorm/src/tn/PointedNumbers.h"

#include "textnorm/src/itn/ReadBack.h"
#include "textnorm/src/tn/GroupedDigits.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <algorithm>
#include <array>
#include <vector>

namespace textnorm::tn {

namespace {

bool is_written_digit(char c) { return c >= '0' && c <= '9'; }

// The lengths of the runs of `text` between `mark`s; nothing when a run
// holds anything but digits or is empty.
std::optional<std::vector<std::size_t>> digit_groups(std::string_view text, char mark) {
  // Most texts asked are words: they are turned away before anything is built.
  if (text.empty() || !is_written_digit(text.front()) ||
      !std::all_of(text.begin(), text.end(), [mark](char c) { return c == mark || is_written_digit(c); })) {
    return std::nullopt;
  }
  // The list starts with one empty run for the first digits, and each mark opens another, so
  // "1.23" split on '.' gives {1, 2}.
  std::vector<std::size_t> groups{0};
  for (char c : text) {
    if (c == mark) {
      groups.push_back(0);
    } else if (is_written_digit(c)) {
      ++groups.back();
    } else {
      return std::nullopt;
    }
  }
  // A zero length means two marks in a row or a mark at the end ("1..2", "12."), which is no
  // grouping.
  if (std::find(groups.begin(), groups.end(), 0) != groups.end()) return std::nullopt;
  return groups;
}

}  // namespace

std::optional<WrittenInteger> read_grouped_integer(std::string_view text, Grouping grouping) {
  std::string_view t = unicode::trim(text);
  const bool negative = t.starts_with('-');
  // The sign is taken off before the groups are read and is returned apart in WrittenInteger.
  if (negative) t.remove_prefix(1);
  static constexpr std::array<std::string_view, 2> kMarks{",", " "};
  std::optional<std::int64_t> value = read_grouped_integer(t, kMarks);
  // Indian groups are written with commas only: "5 10 100" are three counts.
  if (!value && grouping == Grouping::thousandsOrIndian && itn::groupsTheIndianWay(t)) {
    // Tried only when the thousands reading fails: the commas are dropped and the digits are read
    // plainly, so "12,34,567" becomes 1234567.
    std::string digits(t);
    std::erase(digits, ',');
    value = read_plain_digits(digits);
  }
  if (!value) return std::nullopt;
  return WrittenInteger{negative, *value};
}

std::optional<std::string> read_version(std::string_view text, std::string_view point_word,
                                        std::string (*count_words)(std::int64_t)) {
  const std::string_view t = unicode::trim(text);
  const std::optional<std::vector<std::size_t>> groups = digit_groups(t, '.');
  // Two runs ("1.5") are refused; only three or more runs make a version.
  if (!groups || groups->size() < 3) return std::nullopt;
  std::string out;
  std::size_t at = 0;
  for (std::size_t length : *groups) {
    const std::optional<std::int64_t> part = read_plain_digits(t.substr(at, length));
    if (!part) return std::nullopt;
    if (!out.empty()) out.append(" ").append(point_word).append(" ");
    out += count_words(*part);
    // The step skips the run and the point after it: for "10.15.7" with groups {2, 2, 1}, `at`
    // goes 0, 3, 6.
    at += length + 1;
  }
  return out;
}

bool has_phone_shape(std::string_view text) {
  const std::string_view t = unicode::trim(text);
  if (t.empty()) return false;
  // A leading "+" or any bracket decides the shape before the point test can refuse it.
  if (t.front() == '+' || t.find('(') != std::string_view::npos) return true;
  if (t.find('.') != std::string_view::npos) return false;
  const auto dashes = std::count(t.begin(), t.end(), '-');
  // Two dashes ("090-1234-5678"), or a leading 0 with any dash or space after it, are enough.
  if (dashes >= 2 || (t.front() == '0' && t.find_first_of("- ") != std::string_view::npos)) return true;
  // Splits on the dash when there is one, else on spaces: "98765 43210" gives {5, 5} and ten
  // digits, so it is a phone; "2020-2021" gives {4, 4} with only eight digits, so it is not.
  const std::optional<std::vector<std::size_t>> groups = digit_groups(t, dashes > 0 ? '-' : ' ');
  return groups && groups->size() > 1 && std::all_of(groups->begin(), groups->end(), [](std::size_t g) { return g >= 3; }) &&
         std::count_if(t.begin(), t.end(), is_written_digit) >= 10;
}

}  // namespace textnorm::tn
