/*
 * Reads spoken French decimal numbers, with "virgule" as the decimal comma and an optional leading
 * "moins". It also reads a number followed by a scale word such as "millions". parse checks for a
 * scale ending first and reads the words before it as a decimal or a whole number. The scale word
 * is kept as it was typed. Any other text is read as a plain virgule decimal. The fraction digits
 * are read one word at a time, so each digit can be spoken on its own, and are then grouped in
 * threes from the left.
 */
#include "textnorm/src/itn/SpokenText.h"
#include "textnorm/src/itn/fr/Taggers.h"
#include "textnorm/src/unicode/CaseMapping.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <array>
#include <limits>

namespace textnorm::itn::fr::decimal {

namespace {

constexpr std::array<std::pair<std::string_view, char>, 12> kFractionDigits{{
    {"zero", '0'}, {"zéro", '0'}, {"un", '1'},   {"une", '1'},  {"deux", '2'}, {"trois", '3'},
    {"quatre", '4'}, {"cinq", '5'}, {"six", '6'}, {"sept", '7'}, {"huit", '8'}, {"neuf", '9'},
}};

// Longer words first where one ends another ("millions" before "million").
constexpr std::array<std::string_view, 11> kScaleEndings{
    "trillions", "trillion", "billiards", "billiard", "billions", "billion",
    "milliards", "milliard", "millions",  "million",  "mille",
};

std::optional<char> fractionDigit(std::string_view word) {
  for (const auto& [spoken, digit] : kFractionDigits) {
    if (word == spoken) return digit;
  }
  return std::nullopt;
}

// One blank between groups of three counted from the left ("141 59").
std::string groupedFromLeft(std::string_view digits) {
  // Digit strings of three or fewer are left as they are. For example "1415926" becomes "141 592
  // 6".
  if (digits.size() < 4) return std::string(digits);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && i % 3 == 0) out += ' ';
    out += digits[i];
  }
  return out;
}

// A word is either a single digit word or a cardinal read alone, so "quatorze" adds "14". For
// example "un quatre un cinq neuf" gives "14159", which is written "141 59".
std::optional<std::string> fractionPart(std::string_view words) {
  std::string digits;
  for (std::string_view word : unicode::splitWhiteSpace(words)) {
    if (const std::optional<char> digit = fractionDigit(word)) {
      digits += *digit;
      continue;
    }
    const std::optional<Value> value = cardinal::words_to_number(word);
    if (!value) return std::nullopt;
    digits += int128::toDecimal(*value);
  }
  // No words means no fraction.
  if (digits.empty()) return std::nullopt;
  return groupedFromLeft(digits);
}

// The final bytes of the text as typed that spell `ending` in any letter
// case (the scale words are ASCII).
std::string_view typedEnding(std::string_view typed, std::string_view ending) {
  // When the typed text is too short, or any byte differs after ASCII-only lowercasing, the
  // lowercase ending itself is used.
  if (typed.size() < ending.size()) return ending;
  const std::string_view tail = typed.substr(typed.size() - ending.size());
  for (std::size_t i = 0; i < tail.size(); ++i) {
    const char c = tail[i];
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower != ending[i]) return ending;
  }
  return tail;
}

}  // namespace

std::optional<std::int64_t> parse_integer_part(std::string_view text) {
  const std::string t = lowerTrimmed(text);
  if (t.empty()) return std::nullopt;
  if (t == "zero" || t == "zéro") return 0;
  const std::optional<Value> value = cardinal::words_to_number(t);
  // Values that do not fit in a signed 64-bit integer are rejected.
  if (!value || *value > std::numeric_limits<std::int64_t>::max()) return std::nullopt;
  return static_cast<std::int64_t>(*value);
}

std::optional<std::string> parse_virgule_decimal(std::string_view text) {
  std::string_view rest = text;
  const bool negative = rest.size() > 5 && rest.starts_with("moins ");
  if (negative) rest.remove_prefix(6);
  std::string integer;
  std::string_view fractionWords;
  // Text that starts with "virgule" has no integer part, so "virgule cinq" gives ",5".
  if (rest.size() > 7 && rest.starts_with("virgule ")) {
    fractionWords = rest.substr(8);
  } else {
    const std::size_t at = rest.find(" virgule ");
    if (at == std::string_view::npos) return std::nullopt;
    const std::string_view integerWords = rest.substr(0, at);
    // Skips the nine bytes of " virgule ", including both blanks.
    fractionWords = rest.substr(at + 9);
    if (!integerWords.empty()) {
      const std::optional<std::int64_t> value = parse_integer_part(integerWords);
      if (!value) return std::nullopt;
      integer = grouped_digits(*value);
    }
  }
  const std::optional<std::string> fraction = fractionPart(fractionWords);
  if (!fraction) return std::nullopt;
  // For example "moins deux virgule cinq" gives "-2,5".
  return (negative ? "-" : "") + integer + "," + *fraction;
}

std::optional<std::string> parse(std::string_view text) {
  // The trimmed text as typed is kept so that typedEnding can copy the scale word's letter case.
  const std::string_view typed = unicode::trim(text);
  const std::string lower = unicode::toLowerFull(typed);
  const std::string_view l = lower;
  // The table lists longer words first, so "millions" is kept whole rather than matched as
  // "million". For example "deux virgule cinq millions" gives "2,5 millions".
  for (std::string_view ending : kScaleEndings) {
    if (!l.ends_with(ending)) continue;
    const std::string_view prefix = trimmedBefore(l, ending);
    const std::string scale(typedEnding(typed, ending));
    if (prefix.find(" virgule ") != std::string_view::npos || prefix.find("virgule ") != std::string_view::npos) {
      if (const std::optional<std::string> number = parse_virgule_decimal(prefix)) return *number + " " + scale;
    } else if (const std::optional<std::int64_t> number = parse_integer_part(prefix)) {
      return std::to_string(*number) + " " + scale;
    }
    // Only the first scale ending that matches is tried. If its number fails, the whole text is
    // read as a plain virgule decimal instead.
    break;
  }
  return parse_virgule_decimal(l);
}

}  // namespace textnorm::itn::fr::decimal
