#include "textnorm/src/tn/PointedNumbers.h"

#include "textnorm/src/unicode/WhiteSpace.h"

#include <algorithm>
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
  if (std::find(groups.begin(), groups.end(), 0) != groups.end()) return std::nullopt;
  return groups;
}

bool grouped_as(const std::vector<std::size_t>& groups, Grouping grouping) {
  if (groups.size() == 1) return true;
  const bool thousands = groups.front() <= 3 && std::all_of(groups.begin() + 1, groups.end(),
                                                            [](std::size_t g) { return g == 3; });
  if (thousands || grouping == Grouping::thousands) return thousands;
  return groups.back() == 3 && groups.front() <= 2 &&
         std::all_of(groups.begin() + 1, groups.end() - 1, [](std::size_t g) { return g == 2; });
}

}  // namespace

std::optional<WrittenInteger> read_grouped_integer(std::string_view text, Grouping grouping) {
  std::string_view t = unicode::trim(text);
  const bool negative = t.starts_with('-');
  if (negative) t.remove_prefix(1);
  const char mark = t.find(' ') != std::string_view::npos ? ' ' : ',';
  const std::optional<std::vector<std::size_t>> groups = digit_groups(t, mark);
  // Indian groups are written with commas only: "5 10 100" are three counts.
  if (!groups || !grouped_as(*groups, mark == ',' ? grouping : Grouping::thousands)) return std::nullopt;
  std::string digits(t);
  std::erase(digits, mark);
  const std::optional<std::int64_t> value = read_plain_digits(digits);
  if (!value) return std::nullopt;
  return WrittenInteger{negative, *value};
}

std::optional<std::string> read_version(std::string_view text, std::string_view point_word,
                                        std::string (*count_words)(std::int64_t)) {
  const std::string_view t = unicode::trim(text);
  const std::optional<std::vector<std::size_t>> groups = digit_groups(t, '.');
  if (!groups || groups->size() < 3) return std::nullopt;
  std::string out;
  std::size_t at = 0;
  for (std::size_t length : *groups) {
    const std::optional<std::int64_t> part = read_plain_digits(t.substr(at, length));
    if (!part) return std::nullopt;
    if (!out.empty()) out.append(" ").append(point_word).append(" ");
    out += count_words(*part);
    at += length + 1;
  }
  return out;
}

bool has_phone_shape(std::string_view text) {
  const std::string_view t = unicode::trim(text);
  if (t.empty()) return false;
  if (t.front() == '+' || t.find('(') != std::string_view::npos) return true;
  if (t.find('.') != std::string_view::npos) return false;
  const auto dashes = std::count(t.begin(), t.end(), '-');
  if (dashes >= 2 || (t.front() == '0' && t.find_first_of("- ") != std::string_view::npos)) return true;
  const std::optional<std::vector<std::size_t>> groups = digit_groups(t, dashes > 0 ? '-' : ' ');
  return groups && groups->size() > 1 && std::all_of(groups->begin(), groups->end(), [](std::size_t g) { return g >= 3; }) &&
         std::count_if(t.begin(), t.end(), is_written_digit) >= 10;
}

}  // namespace textnorm::tn
