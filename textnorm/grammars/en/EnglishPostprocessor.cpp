// The English post-processor: the joined spoken tokens keep a space on both
// sides of every mark; no space is left before a closing mark or after an
// opening one ('a , b . c' becomes 'a, b. c', '( a )' becomes '(a)').

#include "textnorm/grammars/en/EnglishGrammars.h"

#include <string>

namespace textnorm::grammars::en {

Fst postprocessor() {
  constexpr std::string_view kClosing = ",.!?;:)]}%";
  constexpr std::string_view kOpening = "([{";
  std::vector<Fst> pieces;
  // Every byte but the space copied as it is.
  pieces.push_back(unite({byteRange(1, ' ' - 1), byteRange(' ' + 1, 255)}));
  // A space that stays costs a little, so that a space the rules drop is
  // dropped wherever they apply.
  pieces.push_back(weighted(accept(" "), 0.01F));
  for (char mark : kClosing) pieces.push_back(cross(std::string{' ', mark}, std::string(1, mark)));
  for (char mark : kOpening) pieces.push_back(cross(std::string{mark, ' '}, std::string(1, mark)));
  return optimize(star(unite(std::move(pieces))));
}

}  // namespace textnorm::grammars::en
