/*
 * Spells German ordinals. parse reads digits closed by one full stop ("3.") and answers the "-te"
 * form, while ordinal_word_ter gives the "-ter" form used in dates. Both take 1 to 8 from tables
 * of irregular stems; any other number gets the cardinal words plus "te"/"ter" up to 19, or
 * "ste"/"ster" from 20 on.
 */
#include "textnorm/src/tn/NumberText.h"
#include "textnorm/src/tn/de/NumberWords.h"
#include "textnorm/src/tn/de/Taggers.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <array>
#include <limits>

namespace textnorm::tn::de::ordinal {

namespace {

constexpr std::array<std::string_view, 9> kOrdinalTer{"nullter", "erster",    "zweiter",  "dritter", "vierter",
                                                      "fuenfter", "sechster", "siebter", "achter"};
constexpr std::array<std::string_view, 8> kOrdinal{"erste",   "zweite",  "dritte", "vierte",
                                                   "fuenfte", "sechste", "siebte", "achte"};

}  // namespace

std::string ordinal_word_ter(std::uint32_t n) {
  if (n <= 8) return std::string(kOrdinalTer[n]);
  // For example, 12 gives "zwoelf" + "ter" and 21 gives "einundzwanzig" + "ster".
  return number_to_words(n) + (n <= 19 ? "ter" : "ster");
}

std::optional<std::string> parse(std::string_view text) {
  const std::string_view t = unicode::trim(text);
  // At least one digit and the closing point are required, so a lone "." is rejected.
  if (t.size() < 2 || t.back() != '.') return std::nullopt;
  const std::optional<std::int64_t> value = read_plain_digits(t.substr(0, t.size() - 1));
  if (!value || *value == 0 || *value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  // kOrdinal has no entry for zero, so the value 1 to 8 is shifted down by one.
  if (*value <= 8) return std::string(kOrdinal[static_cast<std::size_t>(*value - 1)]);
  return number_to_words(*value) + (*value <= 19 ? "te" : "ste");
}

}  // namespace textnorm::tn::de::ordinal
