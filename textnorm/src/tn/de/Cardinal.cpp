#include "textnorm/src/tn/AmountText.h"
#include "textnorm/src/tn/GroupedDigits.h"
#include "textnorm/src/tn/de/NumberWords.h"
#include "textnorm/src/tn/de/Taggers.h"
#include "textnorm/src/unicode/WhiteSpace.h"

namespace textnorm::tn::de::cardinal {

// A German thousands separator is a full stop or a space, never a comma
// (that is the decimal mark), and it stands only before groups of three
// digits: "1.5" and "3.2.1" are no integers.
std::optional<std::string> parse(std::string_view text) {
  std::string_view t = unicode::trim(text);
  const bool negative = t.starts_with('-');
  if (negative) t.remove_prefix(1);
  const std::optional<std::int64_t> value = read_grouped_integer(t, european_group_marks());
  if (!value) return std::nullopt;
  const std::string words = number_to_words(*value);
  return negative ? "minus " + words : words;
}

}  // namespace textnorm::tn::de::cardinal
