#include "textnorm/src/tn/NumberText.h"
#include "textnorm/src/tn/de/NumberWords.h"
#include "textnorm/src/tn/de/Taggers.h"

namespace textnorm::tn::de::cardinal {

// A German thousands separator is a full stop or a space, never a comma
// (that is the decimal mark).
std::optional<std::string> parse(std::string_view text) {
  const std::optional<WrittenInteger> n = read_separated_integer(text, ".");
  if (!n) return std::nullopt;
  const std::string words = number_to_words(n->value);
  return n->negative ? "minus " + words : words;
}

}  // namespace textnorm::tn::de::cardinal
