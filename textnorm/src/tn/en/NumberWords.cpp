/*
 * Spells integers as lower-case English words and reads digit strings into integers.
 * number_to_words and number_to_words_and both peel groups from quintillion down to thousand
 * through scaleGroups, each group spelled by chunk_to_words. They differ only in the last group
 * below a thousand, where the second puts "and" after "hundred". The parsers build a magnitude
 * digit by digit and give nothing before it would pass its limit. cardinal_to_ordinal turns
 * spelled cardinals into ordinals by replacing the last word.
 */
#include "textnorm/src/tn/en/NumberWords.h"

#include "textnorm/src/text/TextEdits.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <array>
#include <utility>
#include <vector>

namespace textnorm::tn::en {

namespace {

constexpr std::array<std::string_view, 20> kUnits{
    "zero",    "one",     "two",       "three",    "four",     "five",    "six",
    "seven",   "eight",   "nine",      "ten",      "eleven",   "twelve",  "thirteen",
    "fourteen", "fifteen", "sixteen",  "seventeen", "eighteen", "nineteen"};

// Indexed by the tens digit; the first two entries are empty because 0 to 19 come from kUnits.
constexpr std::array<std::string_view, 10> kTens{"",      "",      "twenty",  "thirty", "forty",
                                                 "fifty", "sixty", "seventy", "eighty", "ninety"};

struct Scale {
  std::uint64_t value;
  std::string_view word;
};

// Ordered largest first, which scaleGroups depends on to peel groups off from the top.
constexpr std::array<Scale, 6> kScales{{{1'000'000'000'000'000'000ULL, "quintillion"},
                                        {1'000'000'000'000'000ULL, "quadrillion"},
                                        {1'000'000'000'000ULL, "trillion"},
                                        {1'000'000'000ULL, "billion"},
                                        {1'000'000ULL, "million"},
                                        {1'000ULL, "thousand"}}};

// Last words of a cardinal with their ordinals; cardinal_to_ordinal appends "th" to any other last
// word.
constexpr std::array<std::pair<std::string_view, std::string_view>, 32> kOrdinals{{
    {"one", "first"},         {"two", "second"},          {"three", "third"},
    {"four", "fourth"},       {"five", "fifth"},          {"six", "sixth"},
    {"seven", "seventh"},     {"eight", "eighth"},        {"nine", "ninth"},
    {"ten", "tenth"},         {"eleven", "eleventh"},     {"twelve", "twelfth"},
    {"thirteen", "thirteenth"}, {"fourteen", "fourteenth"}, {"fifteen", "fifteenth"},
    {"sixteen", "sixteenth"}, {"seventeen", "seventeenth"}, {"eighteen", "eighteenth"},
    {"nineteen", "nineteenth"}, {"twenty", "twentieth"},  {"thirty", "thirtieth"},
    {"forty", "fortieth"},    {"fifty", "fiftieth"},      {"sixty", "sixtieth"},
    {"seventy", "seventieth"}, {"eighty", "eightieth"},   {"ninety", "ninetieth"},
    {"hundred", "hundredth"}, {"thousand", "thousandth"}, {"million", "millionth"},
    {"billion", "billionth"}, {"trillion", "trillionth"},
}};

// Skipping empty words keeps out the double spaces that chunk_to_words(0) or an empty kTens entry
// would leave.
void appendWord(std::string& out, std::string_view word) {
  if (word.empty()) return;
  if (!out.empty()) out += ' ';
  out += word;
}

// The scale groups of `n` from quintillion down to thousand, each through
// chunk_to_words; `n` keeps the remainder below a thousand.
template <typename Unsigned>
std::string scaleGroups(Unsigned& n) {
  std::string out;
  for (const Scale& scale : kScales) {
    if (n >= scale.value) {
      // Each quotient fits in 32 bits: at most 18 for 64-bit input, and below 2000 for input under
      // kNumberWordsAndLimit. For example, 1,234,567 gives "one million two hundred thirty four
      // thousand" and leaves 567.
      appendWord(out, chunk_to_words(static_cast<std::uint32_t>(n / scale.value)));
      appendWord(out, scale.word);
      n %= scale.value;
    }
  }
  return out;
}

}  // namespace

std::string chunk_to_words(std::uint32_t n) {
  std::string out;
  if (n >= 100) {
    appendWord(out, kUnits[n / 100]);
    appendWord(out, "hundred");
  }
  const std::uint32_t r = n % 100;
  // 1 to 19 are single words; from 20 the tens and units are joined, so 45 gives "forty five"; 0
  // adds nothing.
  if (r >= 1 && r <= 19) {
    appendWord(out, kUnits[r]);
  } else if (r >= 20) {
    appendWord(out, kTens[r / 10]);
    if (r % 10 != 0) appendWord(out, kUnits[r % 10]);
  }
  return out;
}

std::string number_to_words(std::int64_t n) {
  if (n == 0) return "zero";
  // The magnitude in unsigned arithmetic, so the most negative value has one.
  std::uint64_t rest = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  std::string out = scaleGroups(rest);
  // A zero remainder adds nothing, so 2000 reads "two thousand".
  if (rest != 0) appendWord(out, chunk_to_words(static_cast<std::uint32_t>(rest)));
  return n < 0 ? "minus " + out : out;
}

std::string number_to_words_and(unsigned __int128 n) {
  if (n == 0) return "zero";
  std::string out = scaleGroups(n);
  // After scaleGroups `n` is below a thousand, so the cast keeps its value.
  const auto r = static_cast<std::uint32_t>(n);
  // Only this last group takes "and", and only with hundreds and a non-zero rest: 305 reads "three
  // hundred and five", 300 reads "three hundred" and 1005 reads "one thousand five".
  if (r >= 100 && r % 100 != 0) {
    appendWord(out, kUnits[r / 100]);
    out += " hundred and ";
    out += chunk_to_words(r % 100);
  } else if (r >= 100) {
    appendWord(out, kUnits[r / 100]);
    out += " hundred";
  } else if (r != 0) {
    appendWord(out, chunk_to_words(r));
  }
  return out;
}

std::string spell_digits(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c >= '0' && c <= '9') appendWord(out, kUnits[static_cast<std::size_t>(c - '0')]);
  }
  return out;
}

bool is_ascii_digits(std::string_view text) {
  // Empty text is no number, which also rejects a sign with no digits in parse_integer.
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::optional<std::string> without_thousands_commas(std::string_view text) {
  if (text.find(',') == std::string_view::npos) return std::string(text);
  std::string digits;
  // Counts the groups read so far; each group after the first must have exactly three digits.
  std::size_t groups = 0;
  for (std::string_view group : edit::splitAt(text, ',')) {
    if (!is_ascii_digits(group) || group.size() > 3 || (groups > 0 && group.size() != 3)) return std::nullopt;
    digits += group;
    ++groups;
  }
  return digits;
}

std::optional<unsigned __int128> parse_digits_u128(std::string_view digits) {
  if (!is_ascii_digits(digits)) return std::nullopt;
  constexpr unsigned __int128 kMax = ~static_cast<unsigned __int128>(0);
  unsigned __int128 value = 0;
  for (char c : digits) {
    const auto d = static_cast<unsigned>(c - '0');
    // value * 10 + d passes kMax exactly when value > (kMax - d) / 10 in integer division, so the
    // check runs before the multiply.
    if (value > (kMax - d) / 10) return std::nullopt;
    value = value * 10 + d;
  }
  return value;
}

std::optional<std::int64_t> parse_integer(std::string_view text) {
  bool negative = false;
  // Only one sign is taken: "+-5" leaves "-5", which is_ascii_digits rejects.
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (!is_ascii_digits(text)) return std::nullopt;
  // Accumulate the magnitude; the negative side reaches one further.
  const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
  std::uint64_t value = 0;
  for (char c : text) {
    const auto d = static_cast<std::uint64_t>(c - '0');
    // The same test against the signed limit: "9223372036854775808" fails while
    // "-9223372036854775808" passes.
    if (value > (limit - d) / 10) return std::nullopt;
    value = value * 10 + d;
  }
  if (!negative) return static_cast<std::int64_t>(value);
  // 2^63 maps straight to INT64_MIN because converting it to int64 before negating would overflow.
  return value == (std::uint64_t{1} << 63) ? INT64_MIN : -static_cast<std::int64_t>(value);
}

namespace ordinal {

std::string cardinal_to_ordinal(std::string_view words) {
  // The words are rejoined with single spaces, whatever spacing came in.
  const std::vector<std::string_view> parts = unicode::splitWhiteSpace(words);
  if (parts.empty()) return std::string(words);
  for (const auto& [cardinal, ordinalWord] : kOrdinals) {
    if (parts.back() != cardinal) continue;
    std::string out;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) appendWord(out, parts[i]);
    appendWord(out, ordinalWord);
    return out;
  }
  // A last word not in the table takes "th": "zero" gives "zeroth" and "quadrillion" gives
  // "quadrillionth".
  return std::string(words) + "th";
}

std::string number_to_ordinal_words(std::int64_t n) { return cardinal_to_ordinal(number_to_words(n)); }

}  // namespace ordinal

}  // namespace textnorm::tn::en
