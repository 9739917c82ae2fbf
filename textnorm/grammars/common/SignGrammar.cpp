/*
 * Builds a cardinal token for a number that is read out after a written sign.
 */
#include "textnorm/grammars/common/SignGrammar.h"

#include "textnorm/grammars/common/TokenFrame.h"
#include "textnorm/grammars/en/TaggedText.h"

namespace textnorm::grammars {

Fst numberAfterSign(const StringPairs& signs, const Fst& number) {
  // "§15" and "§ 15" both give the sign's word, one inserted space, and the number's words.
  return en::classToken("cardinal",
                        {en::field("integer", sequence({table(signs), optional(someSpaces()), insert(" "), number}))});
}

}  // namespace textnorm::grammars
