#include "textnorm/src/tn/NumberRanges.h"

#include "textnorm/src/tn/NumberText.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <algorithm>

namespace textnorm::tn {

namespace {

constexpr std::string_view kEnDash = "\u2013";

// A score's counts stay below a hundred; larger falling ends are still a
// range, as the grammar route reads them.
constexpr std::int64_t kLargestScore = 99;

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
    } else if (text.substr(i).starts_with(kEnDash)) {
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

}  // namespace

std::optional<std::string> read_range(std::string_view text, const RangeWords& words) {
  const std::optional<Split> ends = split_at_dash(unicode::trim(text));
  if (!ends || !plain_number(ends->first)) return std::nullopt;
  const std::optional<std::int64_t> from = read_plain_digits(ends->first);
  const std::optional<std::int64_t> to = read_plain_digits(ends->last);
  const bool score = from && to && *from >= *to && *from <= kLargestScore;
  const std::string_view between = score ? words.score : words.range;
  const std::optional<std::string> first = first_reading(words.first, ends->first);
  if (!first) return std::nullopt;
  const std::optional<std::string> last = first_reading(words.last, ends->last);
  if (!last) return std::nullopt;
  return *first + " " + std::string(between) + " " + *last;
}

}  // namespace textnorm::tn
