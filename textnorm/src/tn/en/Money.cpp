/*
 * Turns a written money amount, a currency sign followed by a number, into English words, with an
 * optional scale word or letter ("$2 million", "$5k") and an optional "/unit" rate ("$15/hr").
 * parse trims the text and peels off a rate, reading the left side again by recursion. It then
 * picks the first currency in kCurrencies whose sign starts the text and drops closing points or
 * commas. The rest goes to findScale and scaled when it carries a scale, to withPoint when it has
 * a point, and otherwise is read as a whole number. amount_words adds the "and" that
 * number_to_words_and leaves out before a last group below a hundred.
 */
#include "textnorm/src/tn/en/NumberWords.h"
#include "textnorm/src/tn/en/Taggers.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <array>

namespace textnorm::tn::en::money {

namespace {

// Words for one currency, each unit singular and plural; the plural also serves zero and every
// scaled amount.
struct Currency {
  std::string_view sign;
  std::string_view major;
  std::string_view majorPlural;
  std::string_view minor;
  std::string_view minorPlural;
};

// "US$" comes before "$" so the longer sign wins.
constexpr std::array<Currency, 6> kCurrencies{{
    {"US$", "us dollar", "us dollars", "cent", "cents"},
    {"$", "dollar", "dollars", "cent", "cents"},
    {"\u20AC", "euro", "euros", "cent", "cents"},
    {"\u00A3", "pound", "pounds", "penny", "pence"},
    {"\u00A5", "yen", "yen", "sen", "sen"},
    {"\u20A9", "won", "won", "jeon", "jeon"},
}};

struct Named {
  std::string_view written;
  std::string_view word;
};

// Rate units as written after the slash, matched whole and case-sensitively, with the word read
// after "per".
constexpr std::array<Named, 7> kRateUnits{{{"d", "day"},
                                           {"sec", "second"},
                                           {"min", "minute"},
                                           {"mo", "month"},
                                           {"yr", "year"},
                                           {"wk", "week"},
                                           {"hr", "hour"}}};

// Single-letter scales, matched against the lower-cased last character, so "$5K" and "$5k" both
// read "five thousand dollars".
constexpr std::array<Named, 4> kScaleLetters{{{"b", "billion"}, {"k", "thousand"}, {"m", "million"}, {"t", "trillion"}}};

// Digits with commas and points; a sign or a point alone is no amount.
bool isAmountText(std::string_view text) {
  bool digit = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c != ',' && c != '.') {
      return false;
    }
  }
  // True only when at least one digit was seen, so an empty text, or one of commas and points
  // alone, is no amount.
  return digit;
}

// A point or comma after the last digit closes the sentence or the clause
// the amount stands in ("It costs $5.50."); it is no part of the amount.
std::string_view withoutClosingMarks(std::string_view a) {
  while (!a.empty() && (a.back() == '.' || a.back() == ',')) a.remove_suffix(1);
  return a;
}

std::string withoutCommas(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != ',') out += c;
  }
  return out;
}

// Drops only trailing white space and keeps any leading: the view ends where the trimmed view
// ends, which relies on trim returning a view inside `text`.
std::string_view trimEnd(std::string_view text) {
  const std::string_view trimmed = unicode::trim(text);
  return text.substr(0, static_cast<std::size_t>(trimmed.data() - text.data()) + trimmed.size());
}

struct ScaledAmount {
  std::string_view number;
  std::string_view scale;
};

// The amount's scale word or letter, if it carries one whose number part is
// made of digits, commas and points.
std::optional<ScaledAmount> findScale(std::string_view a) {
  struct Suffix {
    std::string_view word;
    std::size_t minBytes;
  };
  // Each word must end the amount and leave an amount before it, with white space allowed between:
  // "1.5 million" gives "1.5".
  constexpr std::array<Suffix, 4> kWords{{{"trillion", 8}, {"billion", 7}, {"million", 7}, {"thousand", 8}}};
  for (const Suffix& suffix : kWords) {
    if (a.size() < suffix.minBytes || !a.ends_with(suffix.word)) continue;
    const std::string_view number = trimEnd(a.substr(0, a.size() - suffix.word.size()));
    if (isAmountText(number)) return ScaledAmount{number, suffix.word};
  }
  // Not empty here, since parse returns before calling with an empty amount; "5k" gives number "5"
  // and word "thousand".
  char last = a.back();
  if (last >= 'A' && last <= 'Z') last = static_cast<char>(last - 'A' + 'a');
  for (const Named& letter : kScaleLetters) {
    if (letter.written.front() != last) continue;
    const std::string_view number = trimEnd(a.substr(0, a.size() - 1));
    if (isAmountText(number)) return ScaledAmount{number, letter.word};
  }
  return std::nullopt;
}

// Reads with number_to_words, so no "and", and always with the plural currency word: "$1 million"
// reads "one million dollars".
std::optional<std::string> scaled(const ScaledAmount& amount, const Currency& currency) {
  const std::size_t point = amount.number.find('.');
  // A point with no digit after it ("$1. million") says no decimals.
  if (point == std::string_view::npos || point + 1 == amount.number.size()) {
    const std::optional<std::int64_t> value = parse_integer(withoutCommas(amount.number.substr(0, point)));
    if (!value) return std::nullopt;
    return number_to_words(*value) + " " + std::string(amount.scale) + " " + std::string(currency.majorPlural);
  }
  // With digits after the point, the whole part is read and each later digit spelled: "1.25
  // million" gives "one point two five million dollars".
  const std::optional<std::int64_t> whole = parse_integer(amount.number.substr(0, point));
  if (!whole) return std::nullopt;
  return number_to_words(*whole) + " point " + spell_digits(amount.number.substr(point + 1)) + " " +
         std::string(amount.scale) + " " + std::string(currency.majorPlural);
}

// Only a count of exactly one takes the singular; zero and every other count take the plural
// through amount_words.
std::string phrase(std::int64_t n, std::string_view singular, std::string_view plural) {
  if (n == 1) return "one " + std::string(singular);
  return amount_words(n) + " " + std::string(plural);
}

// `point` is the first point in `a`; trailing zeros of the decimals are not significant, so "5.50"
// and "5.500" both read as fifty cents.
std::optional<std::string> withPoint(std::string_view a, std::size_t point, const Currency& currency) {
  const std::string whole = withoutCommas(a.substr(0, point));
  const std::string_view decimals = a.substr(point + 1);
  std::string_view significant = decimals;
  while (!significant.empty() && significant.back() == '0') significant.remove_suffix(1);
  // Three significant decimals or more are no cents: "$1.125" reads "one point one two five
  // dollars", and every decimal digit is spelled, trailing zeros included.
  if (significant.size() >= 3) {
    const std::string spelled = spell_digits(decimals);
    if (whole.empty()) return "point " + spelled + " " + std::string(currency.majorPlural);
    const std::optional<std::int64_t> value = parse_integer(whole);
    if (!value) return std::nullopt;
    return amount_words(*value) + " point " + spelled + " " + std::string(currency.majorPlural);
  }
  // An empty whole part ("$.50") counts as zero of the major unit.
  std::int64_t d = 0;
  if (!whole.empty()) {
    const std::optional<std::int64_t> value = parse_integer(whole);
    if (!value) return std::nullopt;
    d = *value;
  }
  std::int64_t c = 0;
  // One significant digit counts tenths, so ".5" gives 50 cents; two are the cents as written, so
  // ".05" gives 5.
  if (significant.size() == 1) {
    // The character may be a comma, since isAmountText allows commas anywhere.
    if (significant.front() < '0' || significant.front() > '9') return std::nullopt;
    c = 10 * (significant.front() - '0');
  } else if (significant.size() == 2) {
    const std::optional<std::int64_t> value = parse_integer(significant);
    if (!value) return std::nullopt;
    c = *value;
  }
  // Both parts zero read "zero dollars"; otherwise a zero part is left out: "$0.01" reads "one
  // cent" and "$3.00" reads "three dollars".
  if (d == 0 && c == 0) return "zero " + std::string(currency.majorPlural);
  if (c == 0) return phrase(d, currency.major, currency.majorPlural);
  if (d == 0) return phrase(c, currency.minor, currency.minorPlural);
  // "$5.50" reads "five dollars fifty cents", with no "and" between the parts.
  return phrase(d, currency.major, currency.majorPlural) + " " + phrase(c, currency.minor, currency.minorPlural);
}

}  // namespace

// Positive amounts get "and" before a last group below a hundred: 2005 reads "two thousand and
// five", 2105 reads "two thousand one hundred and five" and 2000 reads "two thousand". Zero and
// negatives are read plain.
std::string amount_words(std::int64_t n) {
  if (n <= 0) return number_to_words(n);
  // Below a thousand number_to_words_and gives the "and" itself, so 105 reads "one hundred and
  // five".
  if (n < 1000) return number_to_words_and(static_cast<unsigned __int128>(n));
  const std::int64_t r = n % 1000;
  const std::string head = number_to_words(n - r);
  if (r == 0) return head;
  if (r >= 100) return head + " " + number_to_words_and(static_cast<unsigned __int128>(r));
  return head + " and " + number_to_words(r);
}

std::optional<std::string> parse(std::string_view text) {
  const std::string_view t = unicode::trim(text);
  if (t.empty()) return std::nullopt;
  // A slash followed by a listed rate unit reads the left side as an amount, so "$15/hr" gives
  // "fifteen dollars per hour". Any other slash goes on to the currency reading of the whole text.
  const std::size_t slash = t.find('/');
  if (slash != std::string_view::npos) {
    const std::string_view unit = unicode::trim(t.substr(slash + 1));
    for (const Named& rate : kRateUnits) {
      if (unit != rate.written) continue;
      if (std::optional<std::string> amount = parse(t.substr(0, slash))) {
        return *amount + " per " + std::string(rate.word);
      }
    }
  }
  const Currency* currency = nullptr;
  for (const Currency& candidate : kCurrencies) {
    if (candidate.sign == "US$" && t.size() <= 2) continue;
    if (t.starts_with(candidate.sign)) {
      currency = &candidate;
      break;
    }
  }
  if (currency == nullptr) return std::nullopt;
  // The amount after the sign, trimmed and without closing points or commas: "$5.50." gives
  // "5.50".
  const std::string_view a = withoutClosingMarks(unicode::trim(t.substr(currency->sign.size())));
  if (a.empty()) return std::nullopt;
  // A scale is tried before isAmountText, which would reject its letters and words.
  if (const std::optional<ScaledAmount> amount = findScale(a)) return scaled(*amount, *currency);
  if (!isAmountText(a)) return std::nullopt;
  const std::size_t point = a.find('.');
  if (point != std::string_view::npos) return withPoint(a, point, *currency);
  // Commas are dropped without checking their grouping, and only a value of one takes the
  // singular: "$1" reads "one dollar" and "$1,000" reads "one thousand dollars".
  const std::optional<std::int64_t> value = parse_integer(withoutCommas(a));
  if (!value) return std::nullopt;
  return amount_words(*value) + " " + std::string(*value == 1 ? currency->major : currency->majorPlural);
}

}  // namespace textnorm::tn::en::money
