/*
 * Reads a whole number grouped by thousands or the Indian way and says it in romanized Hindi
 * words, putting "rhin" before a negative.
 */
#include "textnorm/src/tn/PointedNumbers.h"
#include "textnorm/src/tn/hi/NumberWords.h"
#include "textnorm/src/tn/hi/Taggers.h"

namespace textnorm::tn::hi::cardinal {

std::optional<std::string> parse(std::string_view text) {
  const std::optional<WrittenInteger> n = read_grouped_integer(text, Grouping::thousandsOrIndian);
  if (!n) return std::nullopt;
  const std::string words = number_to_words(n->value);
  return n->negative ? "rhin " + words : words;
}

}  // namespace textnorm::tn::hi::cardinal
