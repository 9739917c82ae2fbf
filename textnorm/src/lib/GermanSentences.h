#pragma once

// How the German written-to-spoken route reads a sentence beyond its chain:
// a number and its full stop are an ordinal ("am 3. Mai", "der 3. Platz")
// only where the sentence goes on after them, and a few spans are read by
// the word before them ("Version 3.2", "um 8.30").

#include "textnorm/src/lib/TaggerChain.h"

namespace textnorm::lib {

const SentenceContext& german_sentence_context();

}  // namespace textnorm::lib
