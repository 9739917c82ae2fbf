/*
 * Reads decimals with the Hindi scale words crore, lakh and hazaar, a "." point said "dashmlav"
 * and "rhin" for negatives. Text that is no such decimal is then tried as a version number.
 */
#include "textnorm/src/tn/DecimalText.h"
#include "textnorm/src/tn/PointedNumbers.h"
#include "textnorm/src/tn/hi/NumberWords.h"
#include "textnorm/src/tn/hi/Taggers.h"

#include <array>

namespace textnorm::tn::hi::decimal {

namespace {

constexpr std::array<std::string_view, 3> kScaleWords{"crore", "lakh", "hazaar"};

}  // namespace

std::optional<std::string> parse(std::string_view text) {
  static constexpr DecimalStyle kStyle{kScaleWords, ".", "dashmlav", "rhin", number_to_words, spell_digits};
  if (std::optional<std::string> spoken = read_decimal(text, kStyle)) return spoken;
  return read_version(text, "dashmlav", number_to_words);
}

}  // namespace textnorm::tn::hi::decimal
