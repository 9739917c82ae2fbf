#pragma once

// English words that a sentence keeps as spoken although a tagger could
// write them as a number, decided from the words around them: "just a
// second" is a length of time, "the second one" and "that one" name a
// thing, not a count.

#include <span>
#include <string>
#include <vector>

namespace textnorm::itn::en {

// For each token of a sentence (its text as typed; a mark is a token of its
// own), whether it stays as spoken. As long as `tokens`.
std::vector<bool> words_kept_as_spoken(std::span<const std::string> tokens);

}  // namespace textnorm::itn::en
