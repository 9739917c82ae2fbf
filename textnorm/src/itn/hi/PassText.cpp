/*
 * Joins the pieces with one blank between each; an empty list gives an empty string.
 */
#include "textnorm/src/itn/hi/PassText.h"

namespace textnorm::itn::hi {

std::string joinPieces(const std::vector<std::string>& pieces) {
  std::string out;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) out += ' ';
    out += pieces[i];
  }
  return out;
}

}  // namespace textnorm::itn::hi
