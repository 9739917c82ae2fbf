#include "textnorm/grammars/common/RangeGrammar.h"

#include "textnorm/grammars/en/TaggedText.h"

#include <string>

namespace textnorm::grammars {

Fst rangeStart(const Fst& firstEnd, std::string_view minus, std::string_view word) {
  const Fst dash = unite({erase("-"), erase("\u2013"), erase(" \u2013 ")});
  const Fst sign = optional(cross("-", std::string(minus) + " "));
  return en::classToken("cardinal",
                        {en::field("integer", sequence({sign, firstEnd, dash, insert(" " + std::string(word))}))});
}

}  // namespace textnorm::grammars
