/*
 * Reads a written integer through read_grouped_integer and speaks it with French number_to_words,
 * putting "moins" in front when the written sign was negative.
 */
#include "textnorm/src/tn/MarkedNumber.h"
#include "textnorm/src/tn/fr/NumberWords.h"
#include "textnorm/src/tn/fr/Taggers.h"

namespace textnorm::tn::fr::cardinal {

std::optional<std::string> parse(std::string_view text) {
  const std::optional<WrittenInteger> n = read_grouped_integer(text);
  if (!n) return std::nullopt;
  const std::string words = number_to_words(n->value);
  return n->negative ? "moins " + words : words;
}

}  // namespace textnorm::tn::fr::cardinal
