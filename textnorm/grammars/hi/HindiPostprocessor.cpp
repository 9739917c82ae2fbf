// The Hindi post-processor: spoken tokens are joined with spaces, so the
// danda and the closing ASCII marks lose the space before them and the
// opening ones the space after them ('तीन ।' becomes 'तीन।').

#include "textnorm/grammars/hi/HindiGrammars.h"

#include <string>
#include <vector>

namespace textnorm::grammars::hi {

Fst postprocessor() {
  std::vector<Fst> pieces;
  // Every byte but the space copied as it is.
  pieces.push_back(unite({byteRange(1, ' ' - 1), byteRange(' ' + 1, 255)}));
  // A space that stays costs a little, so that a space the rules drop is
  // dropped wherever they apply.
  pieces.push_back(weighted(accept(" "), 0.01F));
  for (std::string mark : {"।", "॥", ",", ".", "!", "?", ";", ":", ")", "]", "}", "%"}) pieces.push_back(cross(" " + mark, mark));
  for (char mark : std::string("([{")) pieces.push_back(cross(std::string{mark, ' '}, std::string(1, mark)));
  return optimize(star(unite(std::move(pieces))));
}

}  // namespace textnorm::grammars::hi
