#include "textnorm/src/text/TextEdits.h"
#include "textnorm/src/tn/en/NumberWords.h"
#include "textnorm/src/tn/en/Taggers.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <array>

namespace textnorm::tn::en::roman {

using edit::asciiLower;

namespace {

// Words after which a numeral counts things rather than naming a successor.
constexpr std::array<std::string_view, 6> kTitleWords{"part",    "chapter", "article",
                                                      "class",   "section", "paragraph"};

std::optional<std::int64_t> letterValue(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  switch (c) {
    case 'I': return 1;
    case 'V': return 5;
    case 'X': return 10;
    case 'L': return 50;
    case 'C': return 100;
    case 'D': return 500;
    case 'M': return 1000;
    default: return std::nullopt;
  }
}

// Read from the right: a letter smaller than one already seen is subtracted.
// No further form is checked ("IIII" is 4, "IC" 99).
std::optional<std::int64_t> numeralValue(std::string_view numeral) {
  std::int64_t sum = 0;
  std::int64_t maximum = 0;
  for (auto it = numeral.rbegin(); it != numeral.rend(); ++it) {
    const std::optional<std::int64_t> value = letterValue(*it);
    if (!value) return std::nullopt;
    if (*value < maximum) {
      sum -= *value;
    } else {
      sum += *value;
      maximum = *value;
    }
  }
  return sum;
}

bool isNameWord(std::string_view word) {
  if (word.size() <= 1 || word.front() < 'A' || word.front() > 'Z') return false;
  for (char c : word.substr(1)) {
    if (c < 'a' || c > 'z') return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> parse(std::string_view text) {
  const std::string_view t = unicode::trim(text);
  const std::size_t space = t.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  const std::string_view word = t.substr(0, space);
  const std::string_view numeral = unicode::trim(t.substr(space + 1));
  if (numeral.empty()) return std::nullopt;
  const std::optional<std::int64_t> sum = numeralValue(numeral);
  if (!sum) return std::nullopt;
  const std::string lower = asciiLower(word);
  for (std::string_view title : kTitleWords) {
    if (lower == title) return std::string(word) + " " + number_to_words(*sum);
  }
  if (numeral.size() > 1 && isNameWord(word)) {
    return std::string(word) + " " + ordinal::number_to_ordinal_words(*sum);
  }
  return std::nullopt;
}

}  // namespace textnorm::tn::en::roman
