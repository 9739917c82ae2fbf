#include "textnorm/src/tn/ColonNumbers.h"
#include "textnorm/src/tn/hi/NumberWords.h"
#include "textnorm/src/tn/hi/Taggers.h"

namespace textnorm::tn::hi::score {

// "bata" (बटा) is said between the two counts of a score or a ratio.
std::optional<std::string> parse(std::string_view text) { return read_score(text, "bata", number_to_words); }

}  // namespace textnorm::tn::hi::score
