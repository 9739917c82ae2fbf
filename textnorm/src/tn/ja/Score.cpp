#include "textnorm/src/tn/ColonNumbers.h"
#include "textnorm/src/tn/ja/NumberWords.h"
#include "textnorm/src/tn/ja/Taggers.h"

namespace textnorm::tn::ja::score {

// "tai" (対) is said between the two counts of a score or a ratio.
std::optional<std::string> parse(std::string_view text) { return read_score(text, "tai", number_to_words); }

}  // namespace textnorm::tn::ja::score
