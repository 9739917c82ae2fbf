/*
 * Reads a spoken Spanish telephone number into grouped digits. parse needs at least one blank. It
 * cuts off a trailing "extensión" amount, then takes a country code after "más". digitsOf turns
 * the remaining words into digits and format_phone_number groups them. A text reads only when
 * every remaining word gives a digit, a number below 100, a "tens y unit" pair or a "triple" with
 * a digit.
 */
#include "textnorm/src/itn/SpokenText.h"
#include "textnorm/src/itn/es/Taggers.h"
#include "textnorm/src/text/TextEdits.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <span>
#include <vector>

namespace textnorm::itn::es::telephone {

namespace {

using Words = std::span<const std::string_view>;

std::string joined(Words words) { return edit::join(words, " "); }

bool readable(std::string_view word) {
  return single_digit(word) || cardinal::words_to_number(word) || word == "triple";
}

// The digits of the number words, or nothing when a word is no digit, no
// group of two, or a larger number.
std::optional<std::string> digitsOf(Words words) {
  std::string digits;
  for (std::size_t i = 0; i < words.size();) {
    // "triple cinco" adds "555". If the next word is no digit, "triple" goes on to the tests below
    // on its own.
    if (words[i] == "triple" && i + 1 < words.size()) {
      if (const std::optional<int> d = single_digit(words[i + 1])) {
        digits.append(3, static_cast<char>('0' + *d));
        i += 2;
        continue;
      }
    }
    // "treinta y dos" is read as one pair and adds "32". Values outside 10 to 99 fall back to
    // reading one word at a time.
    if (i + 2 < words.size() && words[i + 1] == "y") {
      const std::optional<Value> pair =
          cardinal::words_to_number(std::string(words[i]) + " y " + std::string(words[i + 2]));
      if (pair && *pair >= 10 && *pair <= 99) {
        digits += int128::toDecimal(*pair);
        i += 3;
        continue;
      }
    }
    // One word of 100 or more ends the whole reading. Smaller values are written in decimal, so
    // "doce" adds "12".
    if (const std::optional<Value> value = cardinal::words_to_number(words[i])) {
      if (*value >= 100) return std::nullopt;
      digits += int128::toDecimal(*value);
    } else if (const std::optional<int> d = single_digit(words[i])) {
      digits += static_cast<char>('0' + *d);
    } else {
      return std::nullopt;
    }
    ++i;
  }
  return digits;
}

}  // namespace

std::optional<int> single_digit(std::string_view word) { return cardinal::word_to_digit(word); }

std::string format_phone_number(std::string_view digits) {
  // Takes consecutive slices of the given sizes. Each size list sums to its case's digit count, so
  // no slice runs past the end: "6015551234" becomes "601-555-1234".
  const auto groups = [&](std::initializer_list<std::size_t> sizes) {
    std::string out;
    std::size_t at = 0;
    for (std::size_t size : sizes) {
      if (!out.empty()) out += '-';
      out += digits.substr(at, size);
      at += size;
    }
    return out;
  };
  switch (digits.size()) {
    case 7: return groups({3, 4});
    case 8: return groups({4, 4});
    case 9: return groups({3, 3, 3});
    case 10: return groups({3, 3, 4});
    default: return std::string(digits);
  }
}

std::optional<std::string> parse(std::string_view text) {
  const std::string t = lowerTrimmed(text);
  if (t.find(' ') == std::string::npos) return std::nullopt;
  const std::vector<std::string_view> all = unicode::splitWhiteSpace(t);
  Words words(all);
  std::optional<Value> extension;
  // The first "extensión" whose following words read as one cardinal wins, and only the words
  // before it stay as the number. If the words after it do not read, the scan moves on to a later
  // "extensión".
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (words[i] != "extensión") continue;
    if (const std::optional<Value> value = cardinal::words_to_number(joined(words.subspan(i + 1)))) {
      extension = value;
      words = words.first(i);
      break;
    }
  }
  if (words.empty()) return std::nullopt;
  std::optional<Value> country;
  if (words[0] == "más" && words.size() >= 2) {
    if (const std::optional<int> d = single_digit(words[1])) {
      country = *d;
      words = words.subspan(2);
    } else {
      // Longer codes are tried first. For "más cuarenta y cuatro seis ...", n = 3 reads "cuarenta
      // y cuatro" as 44, and "seis" after it is readable, so the country is 44. A code needs a
      // readable word after it, and the continue skips any n that leaves none.
      for (std::size_t n = 3; n >= 1; --n) {
        if (1 + n >= words.size()) continue;
        const std::optional<Value> code = cardinal::words_to_number(joined(words.subspan(1, n)));
        if (!code || *code < 10 || *code > 999 || !readable(words[1 + n])) continue;
        country = code;
        words = words.subspan(1 + n);
        break;
      }
    }
  }
  const std::optional<std::string> digits = digitsOf(words);
  if (!digits || digits->empty()) return std::nullopt;
  std::string out;
  // For example "+44-", then the grouped digits, then " ext. 20" when an extension was read.
  if (country) out += "+" + int128::toDecimal(*country) + "-";
  out += format_phone_number(*digits);
  if (extension) out += " ext. " + int128::toDecimal(*extension);
  return out;
}

}  // namespace textnorm::itn::es::telephone
