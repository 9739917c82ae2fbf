/*
 * Reads an ordinal as "dai" followed by its number. It accepts either kOrdinalPrefix followed by
 * plain digits or the shared suffixed form.
 */
#include "textnorm/src/tn/NumberText.h"
#include "textnorm/src/tn/OrdinalForms.h"
#include "textnorm/src/tn/ja/NumberWords.h"
#include "textnorm/src/tn/ja/Taggers.h"
#include "textnorm/src/unicode/WhiteSpace.h"

namespace textnorm::tn::ja::ordinal {

std::optional<std::string> parse(std::string_view text) {
  const std::string_view t = unicode::trim(text);
  std::optional<std::int64_t> value;
  if (t.starts_with(kOrdinalPrefix)) value = read_plain_digits(t.substr(kOrdinalPrefix.size()));
  // A prefixed reading that fails or gives less than 1 falls back to the suffixed form instead of
  // being rejected.
  if (!value || *value < 1) value = read_suffixed_ordinal(t);
  if (!value) return std::nullopt;
  return "dai " + number_to_words(*value);
}

}  // namespace textnorm::tn::ja::ordinal
