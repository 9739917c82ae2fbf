/*
 * Builds cardinal class tokens for the first end of a dash range and for lists of numbers joined
 * by hyphens.
 */
#include "textnorm/grammars/common/RangeGrammar.h"

#include "textnorm/grammars/en/TaggedText.h"

#include <string>

namespace textnorm::grammars {

Fst rangeStart(const Fst& firstEnd, std::string_view minus, std::string_view word) {
  const Fst dash = unite({erase("-"), erase(" - "), erase("\u2013"), erase(" \u2013 ")});
  // A leading hyphen is read as a minus sign, so "-5-10" starts with the minus word and then five.
  const Fst sign = optional(cross("-", std::string(minus) + " "));
  return en::classToken("cardinal",
                        {en::field("integer", sequence({sign, firstEnd, dash, insert(" " + std::string(word))}))});
}

Fst numberList(const Fst& number) {
  constexpr float kListExtra = 0.5F;
  const Fst next = sequence({cross("-", ", "), number});
  // `next` followed by plus(next) needs three numbers or more, so "5-10" is left to the range
  // readers. Every list costs 0.5 extra.
  return weighted(en::classToken("cardinal", {en::field("integer", sequence({number, next, plus(next)}))}), kListExtra);
}

}  // namespace textnorm::grammars
