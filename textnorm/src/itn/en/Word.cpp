/*
 * Rewrites two shapes of spoken English: single spelled letters followed by one number word become
 * the letters joined to its digits ("b two" is "b2"), and a cardinal phrase ending in one
 * punctuation mark becomes the number, a space and the mark. Any other text gives no result.
 */
#include "textnorm/src/itn/en/Taggers.h"
#include "textnorm/src/unicode/WhiteSpace.h"

namespace textnorm::itn::en::word {

namespace {

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isAsciiPunctuation(char c) {
  // The four ranges are the printable ASCII characters that are neither letters, digits nor the
  // space.
  return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 126);
}

}  // namespace

std::optional<std::string> parse(std::string_view text) {
  const std::vector<std::string_view> words = unicode::splitWhiteSpace(text);
  // Spelled letters and a number: "b two" is "b2".
  if (words.size() >= 2) {
    // Only the last word is read as a number, so every earlier word must be one ASCII letter.
    const std::optional<Value> value = cardinal::words_to_number(words.back());
    bool letters = true;
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
      letters = letters && words[i].size() == 1 && isAsciiLetter(words[i][0]);
    }
    if (value && letters) {
      std::string out;
      for (std::size_t i = 0; i + 1 < words.size(); ++i) out += words[i];
      return out + int128::toDecimal(*value);
    }
  }
  // A number with one mark after it: "twenty one." is "21 .".
  if (text.size() > 1 && isAsciiPunctuation(text.back())) {
    if (const std::optional<std::string> number = cardinal::parse(text.substr(0, text.size() - 1))) {
      return *number + " " + text.back();
    }
  }
  return std::nullopt;
}

}  // namespace textnorm::itn::en::word
