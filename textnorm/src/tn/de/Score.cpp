#include "textnorm/src/tn/NumberText.h"
#include "textnorm/src/tn/de/NumberWords.h"
#include "textnorm/src/tn/de/Taggers.h"
#include "textnorm/src/unicode/WhiteSpace.h"

namespace textnorm::tn::de::score {

// Asked after the time tagger, so that "14:30" stays a time; a number of
// more than three digits on either side is neither a score nor a ratio.
std::optional<std::string> parse(std::string_view text) {
  const std::string_view t = unicode::trim(text);
  const std::size_t colon = t.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view left = t.substr(0, colon);
  const std::string_view right = t.substr(colon + 1);
  if (left.size() > 3 || right.size() > 3) return std::nullopt;
  const std::optional<std::int64_t> a = read_plain_digits(left);
  const std::optional<std::int64_t> b = read_plain_digits(right);
  if (!a || !b) return std::nullopt;
  return number_to_words(*a) + " zu " + number_to_words(*b);
}

}  // namespace textnorm::tn::de::score
