#include "textnorm/src/tn/en/NumberWords.h"
#include "textnorm/src/tn/en/Taggers.h"
#include "textnorm/src/text/TextEdits.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <algorithm>
#include <array>
#include <string>

namespace textnorm::tn::en::fraction {

namespace {

// Denominators with a word of their own: singular, plural.
constexpr std::array<std::array<std::string_view, 2>, 3> kOwnWords{{{"half", "halves"},
                                                                    {"third", "thirds"},
                                                                    {"quarter", "quarters"}}};
// The smallest denominator without a word of its own: fifths.
constexpr std::int64_t kSmallestCountedDenominator = 2 + static_cast<std::int64_t>(kOwnWords.size());
// The cardinal reading spells a number of five digits or more digit by digit.
constexpr std::int64_t kSpelledFrom = 10000;

bool hasOrdinalSuffix(std::string_view denominator) {
  if (denominator.size() <= 2) return false;
  const std::string suffix = edit::asciiLower(denominator.substr(denominator.size() - 2));
  if (suffix != "st" && suffix != "nd" && suffix != "rd" && suffix != "th") return false;
  return is_ascii_digits(denominator.substr(0, denominator.size() - 2));
}

// Whether the words of a, said before those of b, would be heard as one
// other number: "twenty" before "seven" (27), "one hundred" before "five"
// (105), "one thousand" before "nine hundred and ninety nine" (1999), or
// digits spelled one by one before any number.
bool runTogether(std::int64_t a, std::int64_t b) {
  if (a >= kSpelledFrom) return true;
  if (a % 1000 == 0) return b < 1000;
  if (a % 100 == 0) return b < 100;
  return a % 10 == 0 && a % 100 >= 20 && b < 10;
}

// The largest denominator of the everyday fractions ("3/5", "7/10"), and
// the smaller parts sizes are written in ("5/16", "3/32").
constexpr std::int64_t kLargestEverydayDenominator = 10;
bool isSizedDenominator(std::int64_t b) { return b == 16 || b == 32 || b == 64; }

// A count over fifths or smaller parts that is no sure share of a whole is
// two numbers said one after the other, as the cardinal reading says each
// ("9/11" "nine eleven", "24/7", "50/50"), with "over" between them where
// they would run together ("20/7": "twenty over seven"). A denominator
// written with its ordinal ending is a share ("24/7th").
std::optional<std::string> twoNumbers(std::string_view text) {
  const std::size_t slash = text.find('/');
  const std::optional<std::int64_t> a = parse_integer(unicode::trim(text.substr(0, slash)));
  const std::optional<std::int64_t> b = parse_integer(unicode::trim(text.substr(slash + 1)));
  if (!a || !b || *a < 1 || *b < kSmallestCountedDenominator || is_share(*a, *b)) return std::nullopt;
  const std::optional<std::string> numerator = cardinal::parse(std::to_string(*a));
  const std::optional<std::string> denominator = cardinal::parse(std::to_string(*b));
  if (!numerator || !denominator) return std::nullopt;
  return *numerator + (runTogether(*a, *b) ? " over " : " ") + *denominator;
}

// "4.5/5": a decimal over a count is a score out of it.
std::optional<std::string> score(std::string_view text) {
  const std::size_t slash = text.find('/');
  const std::string_view left = unicode::trim(text.substr(0, slash));
  const std::string_view right = unicode::trim(text.substr(slash + 1));
  if (std::count(left.begin(), left.end(), '.') != 1) return std::nullopt;
  const std::optional<std::string> points = decimal::parse(left);
  const std::optional<std::string> whole = cardinal::parse(right);
  if (!points || !whole || right.front() == '0') return std::nullopt;
  return *points + " out of " + *whole;
}

}  // namespace

bool is_share(std::int64_t numerator, std::int64_t denominator) {
  if (denominator >= 2 && denominator < kSmallestCountedDenominator) return true;
  if (numerator == 1) return true;
  return numerator > 0 && numerator < denominator &&
         (denominator <= kLargestEverydayDenominator || isSizedDenominator(denominator));
}

std::optional<std::string> parse_simple(std::string_view text, bool mixed) {
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::optional<std::int64_t> a = parse_integer(unicode::trim(text.substr(0, slash)));
  if (!a) return std::nullopt;
  std::string_view denominator = unicode::trim(text.substr(slash + 1));
  if (hasOrdinalSuffix(denominator)) denominator.remove_suffix(2);
  const std::optional<std::int64_t> b = parse_integer(denominator);
  if (!b) return std::nullopt;
  if (*b == 1) return number_to_words(*a) + " over one";
  if (*a == 1 && *b == 2 && mixed) return std::string("a half");
  // One part takes the singular whatever its sign: "-1/2" is minus one half.
  const bool one = *a == 1 || *a == -1;
  std::string word;
  if (*b >= 2 && *b <= 4) {
    word = kOwnWords[static_cast<std::size_t>(*b - 2)][one ? 0 : 1];
  } else {
    word = ordinal::number_to_ordinal_words(*b);
    if (!one) word += "s";
  }
  return number_to_words(*a) + " " + word;
}

std::optional<std::string> parse(std::string_view text) {
  const std::string_view t = unicode::trim(text);
  if (t.find('/') == std::string_view::npos) return std::nullopt;
  const std::string joined = edit::replaceAll(edit::replaceAll(t, " /", "/"), "/ ", "/");
  const std::size_t space = joined.find(' ');
  if (space == std::string::npos) {
    if (std::optional<std::string> numbers = twoNumbers(joined)) return numbers;
    if (std::optional<std::string> scored = score(joined)) return scored;
    return parse_simple(joined, false);
  }
  const std::string_view view = joined;
  const std::optional<std::int64_t> whole = parse_integer(unicode::trim(view.substr(0, space)));
  if (!whole) return std::nullopt;
  const std::optional<std::string> part = parse_simple(unicode::trim(view.substr(space + 1)), true);
  if (!part) return std::nullopt;
  return number_to_words(*whole) + " and " + *part;
}

}  // namespace textnorm::tn::en::fraction
