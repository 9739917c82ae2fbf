#include "textnorm/src/tn/NumberText.h"
#include "textnorm/src/tn/OrdinalForms.h"
#include "textnorm/src/tn/zh/NumberWords.h"
#include "textnorm/src/tn/zh/Taggers.h"
#include "textnorm/src/unicode/WhiteSpace.h"

namespace textnorm::tn::zh::ordinal {

std::optional<std::string> parse(std::string_view text) {
  const std::string_view t = unicode::trim(text);
  std::optional<std::int64_t> value;
  if (t.starts_with(kOrdinalPrefix)) {
    // After the prefix the digits may stand apart ("第 3"); a prefixed text
    // that is no ordinal is not read as a suffixed one either.
    value = read_plain_digits(unicode::trim(t.substr(kOrdinalPrefix.size())));
    if (!value || *value < 1) return std::nullopt;
  } else {
    value = read_suffixed_ordinal(t);
  }
  if (!value) return std::nullopt;
  return "di " + number_to_words(*value);
}

}  // namespace textnorm::tn::zh::ordinal
