/*
 * Reads ASCII digits followed by a lowercase English ordinal ending, and returns the value only
 * when it is one or more, so "0th" gives nothing.
 */
#include "textnorm/src/tn/OrdinalForms.h"

#include "textnorm/src/tn/NumberText.h"

namespace textnorm::tn {

std::optional<std::int64_t> read_suffixed_ordinal(std::string_view text) {
  if (text.size() <= 2) return std::nullopt;
  for (std::string_view ending : {"st", "nd", "rd", "th"}) {
    if (!ends_with(text, ending)) continue;
    const std::optional<std::int64_t> value = read_plain_digits(text.substr(0, text.size() - 2));
    if (value && *value >= 1) return value;
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace textnorm::tn
