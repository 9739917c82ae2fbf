#pragma once

// Where a written sentence ends: the mark that closes it stays in the spoken
// text whatever the words before it read, and long texts are cut there.

#include "textnorm/src/lib/Pretokenize.h"
#include "textnorm/src/lib/TaggerChain.h"

#include <string_view>
#include <vector>

namespace textnorm::lib {

// Whether the white-space-delimited `word` closes its sentence when
// `next_word` follows it ("" at the end of the text). A word ending in "?"
// or "!" (closing quotes and brackets aside) always does; one ending in "."
// does at the end of the text, and before a word that begins with a capital
// unless the point belongs to an initial ("J."), to dotted letters ("U.S.",
// "e.g.") or to a title that stands before a name ("Dr.", "St.").
bool closes_sentence(std::string_view word, std::string_view next_word);

// The word with its closing quotes and brackets taken off its end.
std::string_view without_closing_marks(std::string_view word);

// The role of each token of a sentence: the ".", "?" or "!" that ends a word
// which closes its sentence is a sentence end; the ",", ";" or ":" that ends
// a word is a clause mark (closing quotes and brackets after either aside);
// every other token is a word.
std::vector<TokenRole> sentence_roles(const std::vector<Pretoken>& tokens);

}  // namespace textnorm::lib
