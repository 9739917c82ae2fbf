/*
 * Reads written ranges and pairs of numbers: "mid-" dates, sums with "+", dimensions with "x" and
 * hyphen ranges. Each side goes to the money, time, measure, date or cardinal taggers. parse tries
 * these forms in that order, each split at the first mark of its kind. parse_after_between reads
 * only the hyphen range, with "and" as both joiners.
 */
#include "textnorm/src/tn/en/NumberWords.h"
#include "textnorm/src/tn/en/Taggers.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <array>

namespace textnorm::tn::en::range {

namespace {

constexpr std::array<std::string_view, 5> kCurrencySigns{"$", "\u00A3", "\u00A5", "\u20A9", "\u20AC"};

struct Sides {
  std::string_view left;
  std::string_view right;
};

// The trimmed texts either side of the first `mark`, when both are non-empty.
std::optional<Sides> splitAt(std::string_view t, char mark) {
  // Only the first mark splits: "1-2-3" gives "1" and "2-3". A leading mark, as in "-5-3", leaves
  // an empty left side and gives nothing.
  const std::size_t at = t.find(mark);
  if (at == std::string_view::npos) return std::nullopt;
  const Sides sides{unicode::trim(t.substr(0, at)), unicode::trim(t.substr(at + 1))};
  if (sides.left.empty() || sides.right.empty()) return std::nullopt;
  return sides;
}

bool startsWithCurrency(std::string_view text) {
  for (std::string_view sign : kCurrencySigns) {
    if (text.starts_with(sign)) return true;
  }
  return false;
}

// An optional apostrophe, digits, and a final "s": "1980s", "'90s".
bool isDecade(std::string_view text) {
  if (text.starts_with('\'')) text.remove_prefix(1);
  if (text.size() < 2 || text.back() != 's') return false;
  return is_ascii_digits(text.substr(0, text.size() - 1));
}

std::optional<std::string> both(const std::optional<std::string>& left, const std::optional<std::string>& right,
                                std::string_view joiner) {
  if (!left || !right) return std::nullopt;
  return *left + std::string(joiner) + *right;
}

// The two ends of a range joined by `to`, or by `numbers` when both are
// plain numbers.
std::optional<std::string> hyphenRange(const Sides& sides, std::string_view to, std::string_view numbers) {
  const auto [left, right] = sides;
  // With a sign on both sides money alone decides: if either side fails, nothing is returned.
  if (startsWithCurrency(left) && startsWithCurrency(right)) {
    return both(money::parse(left), money::parse(right), to);
  }
  if (std::optional<std::string> times = both(time::parse(left), time::parse(right), to)) return times;
  // When the right side is a measure ("5-10 kg"), the left side is read as a bare number.
  if (std::optional<std::string> measured = measure::parse(right)) {
    return both(cardinal::parse(left), measured, to);
  }
  if (isDecade(left) && isDecade(right)) return both(date::parse(left), date::parse(right), to);
  // A four-digit left side is a year; the right side is a year when it also has four digits and a
  // cardinal otherwise. parse_integer succeeds on each dereferenced side because it is four ASCII
  // digits.
  if (left.size() == 4 && is_ascii_digits(left) && is_ascii_digits(right)) {
    const auto leftYear = static_cast<std::uint32_t>(*parse_integer(left));
    std::optional<std::string> rightReading;
    if (right.size() == 4) {
      rightReading = date::verbalize_year(static_cast<std::uint32_t>(*parse_integer(right)));
    } else {
      rightReading = cardinal::parse(right);
    }
    return both(date::verbalize_year(leftYear), rightReading, to);
  }
  return both(cardinal::parse(left), cardinal::parse(right), numbers);
}

}  // namespace

std::optional<std::string> parse(std::string_view text) {
  const std::string_view t = unicode::trim(text);
  if (t.size() >= 4 && t.starts_with("mid-")) {
    const std::optional<std::string> dated = date::parse(t.substr(4));
    if (!dated) return std::nullopt;
    return "mid " + *dated;
  }
  if (const std::optional<Sides> sides = splitAt(t, '+')) {
    // A "+" gives a sum or nothing; no other reading is tried after it.
    return both(cardinal::parse(sides->left), cardinal::parse(sides->right), " plus ");
  }
  if (const std::optional<Sides> sides = splitAt(t, 'x')) {
    // A failed "x" split falls through to the hyphen, so "max-5" is still tried as a range.
    if (std::optional<std::string> answer = both(cardinal::parse(sides->left), cardinal::parse(sides->right), " x ")) {
      return answer;
    }
  }
  const std::optional<Sides> sides = splitAt(t, '-');
  if (!sides) return std::nullopt;
  return hyphenRange(*sides, " to ", " - ");
}

std::optional<std::string> parse_after_between(std::string_view text) {
  const std::string_view t = unicode::trim(text);
  const std::optional<Sides> sides = splitAt(t, '-');
  if (!sides) return std::nullopt;
  return hyphenRange(*sides, " and ", " and ");
}

}  // namespace textnorm::tn::en::range
