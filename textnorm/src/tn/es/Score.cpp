/*
 * Reads a colon score through read_colon_score, with "a" as the joining word and Spanish
 * number_to_words for the numbers.
 */
#include "textnorm/src/tn/ScoreForms.h"
#include "textnorm/src/tn/es/NumberWords.h"
#include "textnorm/src/tn/es/Taggers.h"

namespace textnorm::tn::es::score {

std::optional<std::string> parse(std::string_view text) { return read_colon_score(text, "a", number_to_words); }

}  // namespace textnorm::tn::es::score
