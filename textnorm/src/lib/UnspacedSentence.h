#pragma once

// Sentences of the languages that write no spaces between words (Japanese,
// Chinese) on the code route: a number glued to the words around it
// ("比分是2:1。", "3:2で勝った。") is still a span the taggers are asked.

#include "textnorm/src/lib/Pretokenize.h"
#include "textnorm/src/lib/TaggerChain.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace textnorm::lib {

// The tokens of a sentence (sentence_tokens), each further cut into one
// token per character of those scripts (kana, ideographs, their marks) and
// one per run of other characters (digits of either width, Latin letters,
// signs); a cut leaves no separator. Full-width marks between digits
// ("１，０００") stay in the run.
std::vector<Pretoken> unspaced_tokens(std::string_view sentence);

// The text with each longest run of at most `max_span` of these
// tokens that holds a digit or a Latin letter, and of the script only the
// characters the taggers read beside digits (第, 年, 時, 点, 元, ...),
// that `parser` answers replaced by its spoken form, sentence by sentence; a spoken form is set off by a space from the
// script's words glued to it ("比分是 er bi yi。").
std::string normalize_unspaced_sentence(std::string_view text, std::size_t max_span, const SpanParser& parser);

}  // namespace textnorm::lib
