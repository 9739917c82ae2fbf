#include "textnorm/src/itn/SpokenText.h"
#include "textnorm/src/itn/de/Digits.h"
#include "textnorm/src/itn/de/Taggers.h"
#include "textnorm/src/unicode/WhiteSpace.h"

namespace textnorm::itn::de::electronic {

namespace {

constexpr std::pair<std::string_view, std::string_view> SYMBOLS[] = {
    {"at", "@"},          {"punkt", "."},        {"doppelpunkt", ":"},  {"slash", "/"},
    {"bindestrich", "-"}, {"unterstrich", "_"},  {"tilde", "~"},        {"fragezeichen", "?"},
    {"gleichheitszeichen", "="},
};

}  // namespace

std::optional<std::string> parse(std::string_view text) {
  const std::string lower = lowerTrimmed(text);
  // Only text that has " at ", " punkt " or "doppelpunkt" and at least three words is claimed; the
  // surrounding spaces keep "punkt" inside "doppelpunkt" from counting as " punkt ".
  if (lower.find(" at ") == std::string::npos && lower.find("doppelpunkt") == std::string::npos &&
      lower.find(" punkt ") == std::string::npos) {
    return std::nullopt;
  }
  const std::vector<std::string_view> words = unicode::splitWhiteSpace(lower);
  if (words.size() < 3) return std::nullopt;
  std::string written;
  for (std::string_view word : words) {
    bool symbol = false;
    for (const auto& [spoken, mark] : SYMBOLS) {
      if (word == spoken) {
        written += mark;
        symbol = true;
        break;
      }
    }
    if (symbol) continue;
    if (const std::optional<char> digit = digit_word(word)) {
      written += *digit;
    } else {
      // Words that are neither symbols nor digits, including number words longer than one digit,
      // are copied unchanged.
      written += word;
    }
  }
  return written;
}

}  // namespace textnorm::itn::de::electronic
