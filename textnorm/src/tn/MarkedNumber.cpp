/*
 * Reads digits joined by points and commas. read_groups accepts plain digits or thousands groups:
 * once two or more commas appear, the comma is the only mark it tries, and otherwise it tries
 * european_group_marks(). read_grouped_integer puts an optional minus in front of that.
 * read_marked_number takes only what read_groups turns away, splits it at commas and then at full
 * stops, and speaks it as a decimal or a version through the MarkWords functions.
 */
#include "textnorm/src/tn/MarkedNumber.h"

#include "textnorm/src/tn/AmountText.h"
#include "textnorm/src/tn/DecimalText.h"
#include "textnorm/src/tn/GroupedDigits.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <algorithm>
#include <array>
#include <vector>

namespace textnorm::tn {

namespace {

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// Most spans a sentence driver asks about are words: they are turned away
// before anything is split.
bool digit_edges(std::string_view text) {
  return !text.empty() && is_ascii_digit(text.front()) && is_ascii_digit(text.back());
}

bool all_digits(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// This gives at least one part, and a mark at an edge leaves an empty part, so ",5" gives "" and
// "5".
std::vector<std::string_view> split_at(std::string_view text, std::string_view mark) {
  std::vector<std::string_view> parts;
  for (std::size_t at; (at = text.find(mark)) != std::string_view::npos;) {
    parts.push_back(text.substr(0, at));
    text.remove_prefix(at + mark.size());
  }
  parts.push_back(text);
  return parts;
}

std::optional<std::int64_t> read_groups(std::string_view text) {
  if (!digit_edges(text)) return std::nullopt;
  // One comma is a decimal mark; two or more group thousands.
  static constexpr std::array<std::string_view, 1> kComma{","};
  // For example, "6,746,895" is read with the comma alone, while "1,5" goes to the European marks.
  if (std::ranges::count(text, ',') >= 2) return read_grouped_integer(text, kComma);
  return read_grouped_integer(text, european_group_marks());
}

// A run of digits said as a number, or digit by digit when a zero leads it
// ("05" would lose its zero as "cinco").
std::string part_words(std::string_view digits, const MarkWords& words) {
  if (digits.size() > 1 && digits.front() == '0') return words.digit_words(digits);
  // A run past the signed 64-bit range is spelled digit by digit instead of failing.
  const std::optional<std::int64_t> value = read_plain_digits(digits);
  return value ? words.integer_words(*value) : words.digit_words(digits);
}

}  // namespace

std::optional<WrittenInteger> read_grouped_integer(std::string_view text) {
  std::string_view t = unicode::trim(text);
  WrittenInteger result;
  if (t.starts_with('-')) {
    result.negative = true;
    t.remove_prefix(1);
  }
  const std::optional<std::int64_t> value = read_groups(t);
  if (!value) return std::nullopt;
  result.value = *value;
  return result;
}

std::optional<std::string> read_marked_number(std::string_view text, const MarkWords& words) {
  std::string_view number = unicode::trim(text);
  const std::string_view scale = cut_scale_word(number, words.scale_words);
  const bool negative = number.starts_with('-');
  if (negative) number.remove_prefix(1);
  // Plain digits pass read_groups too, so "123" gives nothing here.
  if (number.empty() || !is_ascii_digit(number.back()) || read_groups(number)) return std::nullopt;
  std::string out;
  if (negative) out.append(words.minus_word).append(" ");
  const std::vector<std::string_view> commas = split_at(number, ",");
  if (commas.size() == 2) {
    // An empty whole part, as in ",5", is zero, while a non-empty one may hold thousands groups
    // read by read_groups.
    const std::optional<std::int64_t> whole =
        commas[0].empty() ? std::optional<std::int64_t>(0) : read_groups(commas[0]);
    if (!whole || !all_digits(commas[1])) return std::nullopt;
    out += words.integer_words(*whole);
    out.append(" ").append(words.comma_word).append(" ").append(words.digit_words(commas[1]));
  } else if (commas.size() == 1) {
    const std::vector<std::string_view> parts = split_at(number, ".");
    // Every part after the first must be non-empty digits, so "1." and "1..2" give nothing.
    if (parts.size() < 2 || !std::ranges::all_of(parts.begin() + 1, parts.end(), all_digits)) return std::nullopt;
    if (parts.size() == 2) {
      // "1.5" gives the integer words for 1, then the point word, then the digit words for 5.
      const std::optional<std::int64_t> whole =
          parts[0].empty() ? std::optional<std::int64_t>(0) : read_plain_digits(parts[0]);
      if (!whole) return std::nullopt;
      out += words.integer_words(*whole);
      out.append(" ").append(words.point_word).append(" ").append(words.digit_words(parts[1]));
    } else {
      // A version has no sign and no scale.
      if (negative || !scale.empty() || !all_digits(parts[0])) return std::nullopt;
      // "2.05.1" says 2, then 05 digit by digit, then 1, with the point word between them.
      for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out.append(" ").append(words.point_word).append(" ");
        out += part_words(parts[i], words);
      }
    }
  } else {
    // Commas that read_groups refused, as in "1,2,3", make no decimal.
    return std::nullopt;
  }
  if (!scale.empty()) out.append(" ").append(scale);
  return out;
}

}  // namespace textnorm::tn
