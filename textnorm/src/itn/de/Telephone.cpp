/*
 * Reads a German phone number said as seven or more digit words and writes its digits grouped; a
 * single word that is no digit word makes the whole text read as nothing.
 */
#include "textnorm/src/itn/SpokenText.h"
#include "textnorm/src/itn/de/Digits.h"
#include "textnorm/src/itn/de/Taggers.h"
#include "textnorm/src/unicode/WhiteSpace.h"

namespace textnorm::itn::de::telephone {

std::optional<std::string> parse(std::string_view text) {
  const std::string lower = lowerTrimmed(text);
  const std::vector<std::string_view> words = unicode::splitWhiteSpace(lower);
  if (words.size() < 7) return std::nullopt;
  std::string digits;
  for (std::string_view word : words) {
    const std::optional<char> digit = digit_word(word);
    if (!digit) return std::nullopt;
    digits += *digit;
  }
  const std::size_t n = digits.size();
  // Up to nine digits split at the middle, so "1234567" gives "123-4567"; from ten digits on, the
  // first four become an area code, so "0301234567" gives "(0301) 234-567".
  if (n <= 9) return digits.substr(0, n / 2) + "-" + digits.substr(n / 2);
  const std::string_view local = std::string_view(digits).substr(4);
  const std::size_t half = local.size() / 2;
  return "(" + digits.substr(0, 4) + ") " + std::string(local.substr(0, half)) + "-" +
         std::string(local.substr(half));
}

}  // namespace textnorm::itn::de::telephone
