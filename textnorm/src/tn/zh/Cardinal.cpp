/*
 * Reads an integer with thousands grouping into pinyin words, putting "fu" before a negative
 * value. The sign is kept apart from the value that number_to_words reads.
 */
#include "textnorm/src/tn/PointedNumbers.h"
#include "textnorm/src/tn/zh/NumberWords.h"
#include "textnorm/src/tn/zh/Taggers.h"

namespace textnorm::tn::zh::cardinal {

std::optional<std::string> parse(std::string_view text) {
  const std::optional<WrittenInteger> n = read_grouped_integer(text, Grouping::thousands);
  if (!n) return std::nullopt;
  const std::string words = number_to_words(n->value);
  return n->negative ? "fu " + words : words;
}

}  // namespace textnorm::tn::zh::cardinal
