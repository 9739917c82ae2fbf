#pragma once

// Long texts normalized piece by piece: every route's work on a piece is
// bounded, so a text of any accepted length is read in time linear in its
// length and within the grammars' state budget.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace textnorm::lib {

// The longest piece a route is given at once: a sentence longer than this is
// cut further. The English classifier composes a piece with about 70 states
// per byte, far below its state budget.
constexpr std::size_t kPieceBytes = 2048;

struct Piece {
  std::string_view gap;   // the white space before it in the text
  std::string_view text;  // never empty, no white space at either end
};

// `text` cut into its sentences: each cut falls after the first sentence end
// (a word that closes its sentence, closes_sentence, followed by white
// space; after "。", "！", "？" or "।" also without), except the point of a
// number ("am 3. März"). A piece that would still pass `max_bytes` (at least
// 1) is cut at the last white space that fits, else at the last character
// boundary that fits.
std::vector<Piece> sentence_pieces(std::string_view text, std::size_t max_bytes);

// How pieces' answers are put back together.
enum class Joining {
  oneSpace,  // one space where white space stood between two pieces
  asWritten  // the text's own white space, around and between the pieces
};

// `normalize` of each piece of `text` (kPieceBytes), joined as `joining`
// says. A text of one piece is given to `normalize` whole, as it came.
std::string normalize_in_pieces(std::string_view text, Joining joining,
                                const std::function<std::string(std::string_view)>& normalize);

}  // namespace textnorm::lib
