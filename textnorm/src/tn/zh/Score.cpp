#include "textnorm/src/tn/ColonNumbers.h"
#include "textnorm/src/tn/zh/NumberWords.h"
#include "textnorm/src/tn/zh/Taggers.h"

namespace textnorm::tn::zh::score {

// "bi" (比) is said between the two counts of a score or a ratio.
std::optional<std::string> parse(std::string_view text) { return read_score(text, "bi", number_to_words); }

}  // namespace textnorm::tn::zh::score
