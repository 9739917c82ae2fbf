/*
 * Turns spoken English money into its written form: won, yen and yuan with a scale word, dollars
 * with a scale word, dollars with a point, dollars and cents, plain dollars, and cents alone.
 * parse trims and lower-cases the text once, then hands it to one reader per shape in a fixed
 * order and returns the first answer. A reader returns nullopt when its shape is absent or its
 * number words do not read, which passes the text on to the next reader. Whole numbers are read
 * through cardinalValue, and digits after a point through parse_decimal_digits.
 */
#include "textnorm/src/itn/en/Taggers.h"
#include "textnorm/src/text/TextEdits.h"
#include "textnorm/src/unicode/CaseMapping.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <algorithm>
#include <array>

namespace textnorm::itn::en::money {

namespace {

// Always tried in this order.
constexpr std::array<std::string_view, 3> kScaleWords{"trillion", "billion", "million"};

struct ScaledCurrency {
  std::string_view word;
  std::string_view sign;  // empty: the currency word follows the amount
};

// Yuan has no sign, so its word stays after the scale: "two million yuan" gives "2 million yuan",
// while "two million yen" gives "¥2 million".
constexpr std::array<ScaledCurrency, 3> kScaledCurrencies{{
    {"won", "\u20A9"},
    {"yen", "\u00A5"},
    {"yuan", ""},
}};

std::optional<Value> cardinalValue(std::string_view text) { return cardinal::words_to_number(text); }

// An amount is never written at another value: cents of 100 or more are
// not a cents field, so they write nothing.
std::optional<std::string> centsField(Value cents) {
  if (cents < 0 || cents > 99) return std::nullopt;
  // Pads a single digit to two: 5 gives "05", 50 gives "50".
  return (cents < 10 ? "0" : "") + int128::toDecimal(cents);
}

// Digits after a spoken point; an empty reading is no amount ("$." or "$5.").
std::optional<std::string> fractionDigits(std::string_view words) {
  std::optional<std::string> digits = parse_decimal_digits(words);
  if (digits && digits->empty()) return std::nullopt;
  return digits;
}

std::vector<std::string_view> splitAtPoint(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  // Each " point " closes a piece, and the search resumes past its seven characters: "five point
  // two five" gives "five" and "two five", and "one point two point three" gives three pieces.
  for (std::size_t at = text.find(" point "); at != std::string_view::npos; at = text.find(" point ", start)) {
    pieces.push_back(text.substr(start, at - start));
    start = at + 7;
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

// "<whole>.<digits>" when the text splits at " point " into exactly two readable pieces.
std::optional<std::string> pointAmount(std::string_view text) {
  const std::vector<std::string_view> pieces = splitAtPoint(text);
  // No point, or a second point, gives no amount; "three point one four" gives "3.14".
  if (pieces.size() != 2) return std::nullopt;
  const std::optional<Value> whole = cardinalValue(pieces[0]);
  const std::optional<std::string> digits = fractionDigits(pieces[1]);
  if (!whole || !digits) return std::nullopt;
  return int128::toDecimal(*whole) + "." + *digits;
}

// The length of the ending " <scale> <word>" of `s`, or 0 when `s` does not
// end so. Every span of a sentence is asked, so no text is built to check.
std::size_t scaledEnding(std::string_view s, std::string_view scale, std::string_view word) {
  // Counts the spaces before and after the scale word: " million yen" is 7 + 3 + 2 = 12
  // characters.
  const std::size_t length = scale.size() + word.size() + 2;
  // Checking the size first keeps the substr below from starting before the text.
  if (s.size() < length || !s.ends_with(word)) return 0;
  const std::string_view ending = s.substr(s.size() - length);
  // Both spaces must be in place, so "five trillion yen" does not also match "million": its last
  // 12 characters begin with 't'.
  const bool spaced = ending.front() == ' ' && ending[scale.size() + 1] == ' ';
  return spaced && ending.substr(1, scale.size()) == scale ? length : 0;
}

std::optional<std::string> scaledCurrency(std::string_view s) {
  for (const ScaledCurrency& currency : kScaledCurrencies) {
    for (std::string_view scale : kScaleWords) {
      const std::size_t ending = scaledEnding(s, scale, currency.word);
      if (ending == 0) continue;
      // The first currency and scale that end the text decide the reading; the number is whatever
      // precedes that ending.
      const std::string_view number = edit::stripSuffixes(s, s.substr(s.size() - ending));
      const std::string tail = " " + std::string(scale) + (currency.sign.empty() ? " yuan" : "");
      // A point is read only for yuan, and only when the number splits into exactly two pieces;
      // otherwise the whole number goes to cardinalValue.
      if (currency.sign.empty() && number.find(" point ") != std::string_view::npos &&
          splitAtPoint(number).size() == 2) {
        const std::optional<std::string> amount = pointAmount(number);
        // A failed read ends the search here rather than trying another scale, and parse moves on
        // to the next reader.
        if (!amount) return std::nullopt;
        return *amount + tail;
      }
      const std::optional<Value> n = cardinalValue(number);
      if (!n) return std::nullopt;
      return std::string(currency.sign) + int128::toDecimal(*n) + tail;
    }
  }
  return std::nullopt;
}

std::optional<std::string> scaledDollars(std::string_view t, const unicode::LowerCased& lowered) {
  const std::string_view s = lowered.text();
  for (std::string_view scale : kScaleWords) {
    const std::size_t ending = scaledEnding(s, scale, "dollars");
    if (ending == 0) continue;
    const std::string_view number = s.substr(0, s.size() - ending);
    // The scale word as the speaker wrote it ("five Million dollars").
    const std::size_t from = lowered.source(s.size() - scale.size() - 8);
    const std::string_view written = t.substr(from, lowered.source(s.size() - 8) - from);
    // Any point sends the number to pointAmount, which needs exactly two pieces: "five point five
    // million dollars" gives "$5.5 million".
    if (number.find(" point ") != std::string_view::npos) {
      const std::optional<std::string> amount = pointAmount(number);
      if (!amount) return std::nullopt;
      return "$" + *amount + " " + std::string(written);
    }
    const std::optional<Value> n = cardinalValue(number);
    if (!n) return std::nullopt;
    return "$" + int128::toDecimal(*n) + " " + std::string(written);
  }
  return std::nullopt;
}

std::optional<std::string> pointDollars(std::string_view s) {
  // Shape "<whole> point <digits> dollars": "five point two five dollars" gives "$5.25".
  if (s.size() >= 8 && s.ends_with(" dollars") && s.find(" point ") != std::string_view::npos) {
    const std::string_view rest = edit::stripSuffixes(s, " dollars");
    if (const std::size_t at = rest.find(" point "); at != std::string_view::npos) {
      const std::optional<Value> whole = cardinalValue(rest.substr(0, at));
      // The digits are read only when the whole part reads, so a whole that does not read also
      // ends in nullopt.
      const std::optional<std::string> digits = whole ? fractionDigits(rest.substr(at + 7)) : std::nullopt;
      if (!digits) return std::nullopt;
      return "$" + int128::toDecimal(*whole) + "." + *digits;
    }
  }
  // Shape "point <digits> dollars". The minimum of 14 covers "point " (6) and " dollars" (8), so
  // the length cannot underflow: "point five dollars" takes "five" and gives "$.5".
  if (s.starts_with("point ") && s.ends_with(" dollars") && s.size() >= 14) {
    const std::optional<std::string> digits = fractionDigits(s.substr(6, s.size() - 14));
    if (!digits) return std::nullopt;
    return "$." + *digits;
  }
  return std::nullopt;
}

std::optional<std::string> dollarsAndCentsAmount(std::string_view dollars, std::string_view cents) {
  const std::optional<Value> d = cardinalValue(dollars);
  const std::optional<Value> c = cardinalValue(cents);
  if (!d || !c) return std::nullopt;
  const std::optional<std::string> field = centsField(*c);
  if (!field) return std::nullopt;
  return "$" + int128::toDecimal(*d) + "." + *field;
}

std::optional<std::string> dollarsAndCents(std::string_view s) {
  // The longest joiner comes first; if " dollars and " were tried first, "united states" would
  // stay in the dollars part and fail to read.
  for (std::string_view joiner : {" united states dollars and ", " dollar and ", " dollars and "}) {
    const std::size_t at = s.find(joiner);
    if (at == std::string_view::npos) continue;
    const std::string_view left = s.substr(0, at);
    const std::string_view right = s.substr(at + joiner.size());
    // right must hold more than the cent word itself, so "five dollars and cents" is not read as
    // cents.
    const bool endsInCents =
        (s.ends_with(" cents") && right.size() >= 6) || (s.ends_with(" cent") && right.size() >= 5);
    if (!endsInCents) continue;
    // The cent word is removed before reading: "one dollar and five cents" gives "$1.05".
    return dollarsAndCentsAmount(left, edit::stripSuffixes(edit::stripSuffixes(right, " cents"), " cent"));
  }
  // "five dollars fifty", "one dollar twenty five cents".
  const std::string_view joiner = s.find(" dollars ") != std::string_view::npos ? " dollars " : " dollar ";
  const std::size_t at = s.find(joiner);
  if (at == std::string_view::npos) return std::nullopt;
  const std::string_view left = s.substr(0, at);
  // "five dollars and fifty": the cents after an "and" of their own.
  const std::string_view right = edit::stripPrefixes(s.substr(at + joiner.size()), "and ");
  if (right.size() >= 6 && s.ends_with(" cents")) {
    return dollarsAndCentsAmount(left, edit::stripSuffixes(right, " cents"));
  }
  const std::optional<Value> c = cardinalValue(right);
  // Bare cents after the dollars must be 1 to 99: "five dollars fifty" gives "$5.50", while "five
  // dollars zero" gives nothing.
  if (!c || *c < 1 || *c > 99) return std::nullopt;
  return dollarsAndCentsAmount(left, right);
}

std::optional<std::string> plainDollars(std::string_view s) {
  if (s == "one dollar") return "$1";
  for (std::string_view ending : {" dollar", " dollars"}) {
    if (!s.ends_with(ending)) continue;
    // parse_money_number also reads counts of hundreds: "twelve hundred dollars" gives "$1200".
    const std::optional<Value> n = parse_money_number(edit::stripSuffixes(s, ending));
    if (!n) return std::nullopt;
    return "$" + int128::toDecimal(*n);
  }
  return std::nullopt;
}

std::optional<std::string> centsAlone(std::string_view s) {
  // Apart from "one cent", a count needs the plural " cents": "five cents" gives "$0.05".
  if (s == "one cent") return "$0.01";
  if (!s.ends_with(" cents")) return std::nullopt;
  const std::optional<Value> c = cardinalValue(edit::stripSuffixes(s, " cents"));
  if (!c) return std::nullopt;
  const std::optional<std::string> field = centsField(*c);
  if (!field) return std::nullopt;
  return "$0." + *field;
}

}  // namespace

// Every word must be a single digit word. Text with no words gives an empty string, not nullopt,
// and fractionDigits rejects that.
std::optional<std::string> parse_decimal_digits(std::string_view text) {
  std::string digits;
  for (std::string_view word : unicode::splitWhiteSpace(text)) {
    const std::optional<char> d = cardinal::single_digit_char(word);
    if (!d) return std::nullopt;
    digits += *d;
  }
  return digits;
}

std::optional<Value> parse_money_number(std::string_view text) {
  const std::vector<std::string_view> words = unicode::splitWhiteSpace(text);
  const std::span<const std::string_view> all(words);
  // "twelve hundred" counts hundreds; "two thousand five hundred" is one
  // number whose last group is hundreds, not 2005 hundreds.
  const bool scaledBefore = std::any_of(words.begin(), words.end() - (words.empty() ? 0 : 1),
                                        [](std::string_view w) { return cardinal::is_scale_word(w); });
  // A bare count of hundreds: "twelve hundred" gives 12 × 100 = 1200.
  if (words.size() >= 2 && words.back() == "hundred" && !scaledBefore) {
    if (const std::optional<Value> v = cardinalValue(edit::join(all.first(words.size() - 1), " "))) {
      return int128::multiply(*v, 100);
    }
  }
  static constexpr std::array<std::string_view, 9> kLeadingDigits{"one", "two",   "three", "four", "five",
                                                                   "six", "seven", "eight", "nine"};
  // A leading digit followed by a number from 10 to 99 is a price said in parts: "five twenty
  // five" gives 5 × 100 + 25 = 525. Any other remainder falls through to a plain reading.
  if (words.size() >= 2 && std::find(kLeadingDigits.begin(), kLeadingDigits.end(), words[0]) != kLeadingDigits.end()) {
    const std::optional<Value> b = cardinalValue(words[0]);
    const std::optional<Value> a = cardinalValue(edit::join(all.subspan(1), " "));
    if (b && a && *a >= 10 && *a <= 99) return *b * 100 + *a;
  }
  return cardinalValue(text);
}

std::optional<std::string> parse(std::string_view text) {
  const std::string_view t = unicode::trim(text);
  const unicode::LowerCased lowered(t);
  const std::string_view s = lowered.text();
  // "one dollars" gives nothing before any reader sees it; otherwise plainDollars would write
  // "$1".
  if (s == "one dollars") return std::nullopt;
  // Scaled forms come before pointDollars, so "five point five million dollars" is read with its
  // scale instead of failing as a point amount.
  if (std::optional<std::string> answer = scaledCurrency(s)) return answer;
  if (std::optional<std::string> answer = scaledDollars(t, lowered)) return answer;
  if (std::optional<std::string> answer = pointDollars(s)) return answer;
  if (std::optional<std::string> answer = dollarsAndCents(s)) return answer;
  if (std::optional<std::string> answer = plainDollars(s)) return answer;
  return centsAlone(s);
}

}  // namespace textnorm::itn::en::money
