/*
 * Reads a grouped integer and speaks it in Spanish words, putting "menos" before it when
 * read_grouped_integer marks it negative; text it can't read gives no result.
 */
#include "textnorm/src/tn/MarkedNumber.h"
#include "textnorm/src/tn/es/NumberWords.h"
#include "textnorm/src/tn/es/Taggers.h"

namespace textnorm::tn::es::cardinal {

std::optional<std::string> parse(std::string_view text) {
  const std::optional<WrittenInteger> n = read_grouped_integer(text);
  if (!n) return std::nullopt;
  const std::string words = number_to_words(n->value);
  return n->negative ? "menos " + words : words;
}

}  // namespace textnorm::tn::es::cardinal
