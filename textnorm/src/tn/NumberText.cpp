/*
 * These are shared integer readers. push_digit builds an unsigned value and refuses any step past
 * the largest signed 64-bit value, so read_separated_integer and read_plain_digits can cast their
 * result to int64_t.
 */
#include "textnorm/src/tn/NumberText.h"

#include "textnorm/src/unicode/WhiteSpace.h"

#include <limits>

namespace textnorm::tn {

std::string spell_ascii_digits(std::string_view text, const DigitWords& words) {
  std::string out;
  for (char c : text) {
    // Every non-digit is skipped, so a text with no ASCII digits gives an empty string.
    if (c < '0' || c > '9') continue;
    if (!out.empty()) out += ' ';
    out += words[static_cast<std::size_t>(c - '0')];
  }
  return out;
}

namespace {

// Appends one digit to `value`; false once the value passes the signed range.
bool push_digit(std::uint64_t& value, char c) {
  constexpr std::uint64_t kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  const auto d = static_cast<std::uint64_t>(c - '0');
  // The check runs before the multiply. With d = 8 the limit is 922337203685477579, so
  // 922337203685477580 followed by 8 fails, while followed by 7 it gives exactly the maximum.
  if (value > (kMax - d) / 10) return false;
  value = value * 10 + d;
  return true;
}

}  // namespace

std::optional<WrittenInteger> read_separated_integer(std::string_view text, std::string_view separators) {
  std::string_view t = unicode::trim(text);
  if (t.empty()) return std::nullopt;
  WrittenInteger result;
  // The sign is kept apart from the value, which is read as a magnitude no larger than the signed
  // maximum, and "--5" fails at the next check.
  if (t.front() == '-') {
    result.negative = true;
    t.remove_prefix(1);
  }
  // Separators stand between digits: a mark before the first digit or after
  // the last belongs to the sentence, not to the number.
  const auto isAsciiDigit = [](char c) { return c >= '0' && c <= '9'; };
  if (t.empty() || !isAsciiDigit(t.front()) || !isAsciiDigit(t.back())) return std::nullopt;
  std::uint64_t value = 0;
  bool any_digit = false;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (c >= '0' && c <= '9') {
      if (!push_digit(value, c)) return std::nullopt;
      any_digit = true;
    } else if (c == ' ' || separators.find(c) != std::string_view::npos) {
      continue;
    } else if (t.substr(i, 2) == "\xC2\xA0") {
      ++i;
    } else {
      return std::nullopt;
    }
  }
  if (!any_digit) return std::nullopt;
  result.value = static_cast<std::int64_t>(value);
  return result;
}

std::optional<std::int64_t> read_plain_digits(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9' || !push_digit(value, c)) return std::nullopt;
  }
  return static_cast<std::int64_t>(value);
}

std::string join_words(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) {
    // Empty parts are dropped, so no doubled or edge spaces appear.
    if (p.empty()) continue;
    if (!out.empty()) out += ' ';
    out += p;
  }
  return out;
}

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace textnorm::tn
