/*
 * Turns a spoken French telephone number into digit pairs. Each word must be a single digit,
 * "double" or "triple" before a digit, or one number word below a hundred; any other word makes
 * the whole text give nothing. The digits are then written two at a time, separated by blanks.
 */
#include "textnorm/src/itn/SpokenText.h"
#include "textnorm/src/itn/fr/Taggers.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <array>

namespace textnorm::itn::fr::telephone {

namespace {

constexpr std::array<std::pair<std::string_view, int>, 12> kDigits{{
    {"zero", 0}, {"zéro", 0}, {"un", 1},  {"une", 1},  {"deux", 2}, {"trois", 3},
    {"quatre", 4}, {"cinq", 5}, {"six", 6}, {"sept", 7}, {"huit", 8}, {"neuf", 9},
}};

// Fewer digits than this are no telephone number.
constexpr std::size_t kFewestDigits = 6;

}  // namespace

std::optional<int> parse_single_digit(std::string_view word) {
  for (const auto& [spoken, digit] : kDigits) {
    if (word == spoken) return digit;
  }
  return std::nullopt;
}

std::optional<std::string> parse(std::string_view text) {
  const std::string t = lowerTrimmed(text);
  const std::vector<std::string_view> words = unicode::splitWhiteSpace(t);
  if (words.empty()) return std::nullopt;
  std::string digits;
  for (std::size_t i = 0; i < words.size(); ++i) {
    // "double cinq" appends "55". When the next word is not a single digit, or there is no next
    // word, the repeat word goes on to the plain digit and number reading below.
    const int repeat = words[i] == "double" ? 2 : words[i] == "triple" ? 3 : 0;
    if (repeat > 0 && i + 1 < words.size()) {
      if (const std::optional<int> digit = parse_single_digit(words[i + 1])) {
        digits.append(static_cast<std::size_t>(repeat), static_cast<char>('0' + *digit));
        ++i;
        continue;
      }
    }
    if (const std::optional<int> digit = parse_single_digit(words[i])) {
      digits += static_cast<char>('0' + *digit);
      continue;
    }
    const std::optional<Value> value = cardinal::words_to_number(words[i]);
    // Only values under 100 pass, so each word adds one or two digits; "vingt" adds "20".
    if (!value || *value >= 100) return std::nullopt;
    digits += int128::toDecimal(*value);
  }
  if (digits.size() < kFewestDigits) return std::nullopt;
  // Nine digits get a leading zero so they split evenly: "612345678" becomes "06 12 34 56 78".
  // Other odd counts end on a lone digit, as "1234567" gives "12 34 56 7".
  if (digits.size() == 9) digits.insert(digits.begin(), '0');
  std::string out;
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    if (i > 0) out += ' ';
    out += digits.substr(i, 2);
  }
  return out;
}

}  // namespace textnorm::itn::fr::telephone
