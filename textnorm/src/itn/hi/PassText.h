#pragma once

// The shape every Hindi pass shares: the text cut at white space into words,
// and the output pieces (copied words or rewrites) joined by single blanks.

#include <string>
#include <string_view>
#include <vector>

namespace textnorm::itn::hi {

std::string joinPieces(const std::vector<std::string>& pieces);

}  // namespace textnorm::itn::hi
