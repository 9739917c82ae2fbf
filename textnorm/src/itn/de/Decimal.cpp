/*
 * Reads spoken German decimals and scaled numbers into digits. parse lowercases and trims the text
 * and sends anything containing "komma" to withComma; otherwise it accepts only a number followed
 * by one scale word, so "fünf millionen" becomes "5 millionen". withComma splits at "komma", reads
 * the whole part as a cardinal and the fraction part one digit word at a time, and keeps an
 * optional trailing scale word, so "minus zwei komma fünf" becomes "-2,5".
 */
#include "textnorm/src/itn/SpokenText.h"
#include "textnorm/src/itn/de/Taggers.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <array>

namespace textnorm::itn::de::decimal {

namespace {

// Words a fraction part may end with ("zwei komma fünf millionen").
constexpr std::array<std::string_view, 11> FRACTION_SCALES{
    "millionen", "million", "milliarden", "milliarde", "billionen", "billion",
    "billiarde", "billiarden", "trillionen", "trillion", "tausend",
};

// Words a whole number may end with ("fünf millionen" "5 millionen").
constexpr std::array<std::string_view, 10> NUMBER_SCALES{
    "millionen",  "million",   "milliarden", "milliarde",  "billionen",
    "billion",    "billiarden", "billiarde", "trillionen", "trillion",
};

std::optional<char> digit(std::string_view word) {
  static constexpr std::array<std::pair<std::string_view, char>, 11> DIGITS{{
      {"null", '0'}, {"eins", '1'}, {"ein", '1'}, {"zwei", '2'}, {"drei", '3'}, {"vier", '4'},
      {"fünf", '5'}, {"sechs", '6'}, {"sieben", '7'}, {"acht", '8'}, {"neun", '9'},
  }};
  for (const auto& [spoken, d] : DIGITS) {
    if (word == spoken) return d;
  }
  return std::nullopt;
}

// Precondition: text contains "komma", as parse checks, and 5 is its length. An empty or "null"
// whole part counts 0, so "komma fünf" gives "0,5".
std::optional<std::string> withComma(std::string_view text) {
  std::string sign;
  if (text.size() >= 6 && text.starts_with("minus ")) {
    text.remove_prefix(6);
    sign = "-";
  }
  const std::size_t at = text.find("komma");
  const std::string_view whole = unicode::trim(text.substr(0, at));
  std::string_view fraction = unicode::trim(text.substr(at + 5));
  Value integer = 0;
  if (!whole.empty() && whole != "null") {
    const std::optional<Value> value = cardinal::words_to_number(whole);
    if (!value) return std::nullopt;
    integer = *value;
  }
  std::string_view scale;
  // The scale is matched as a plain suffix and taken off before the digits are read, so "zwei
  // komma fünf millionen" reads its digits from "fünf" alone.
  for (std::string_view s : FRACTION_SCALES) {
    if (fraction.ends_with(s)) {
      scale = s;
      fraction = trimmedBefore(fraction, s);
      break;
    }
  }
  std::string digits;
  // Only single digit words pass, so a word such as "zwölf" rejects the whole text.
  for (std::string_view word : unicode::splitWhiteSpace(fraction)) {
    const std::optional<char> d = digit(word);
    if (!d) return std::nullopt;
    digits += *d;
  }
  if (digits.empty()) return std::nullopt;
  // A scale word is kept only when takesScaleWord accepts the whole part.
  if (!scale.empty() && !takesScaleWord(integer)) return std::nullopt;
  std::string written = sign + int128::toDecimal(integer) + "," + digits;
  if (!scale.empty()) written += " " + std::string(scale);
  return written;
}

}  // namespace

std::optional<std::string> parse(std::string_view text) {
  const std::string lower = lowerTrimmed(text);
  if (lower.find("komma") != std::string::npos) return withComma(lower);
  // NUMBER_SCALES has no "tausend", so "fünf tausend" gets no answer here, unlike a fraction part
  // ending in "tausend".
  for (std::string_view scale : NUMBER_SCALES) {
    if (!lower.ends_with(scale)) continue;
    const std::string_view number = trimmedBefore(lower, scale);
    if (number.empty()) return std::nullopt;
    const std::optional<Value> value = cardinal::words_to_number(number);
    if (!value || !takesScaleWord(*value)) return std::nullopt;
    return int128::toDecimal(*value) + " " + std::string(scale);
  }
  return std::nullopt;
}

}  // namespace textnorm::itn::de::decimal
