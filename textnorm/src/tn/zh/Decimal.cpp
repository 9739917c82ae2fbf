/*
 * Reads decimals into pinyin with "dian" for the point, "fu" for a negative sign and the scale
 * words yi and wan. Failing that, it reads the text as a version number joined by "dian".
 */
#include "textnorm/src/tn/DecimalText.h"
#include "textnorm/src/tn/PointedNumbers.h"
#include "textnorm/src/tn/zh/NumberWords.h"
#include "textnorm/src/tn/zh/Taggers.h"

#include <array>

namespace textnorm::tn::zh::decimal {

namespace {

constexpr std::array<std::string_view, 2> kScaleWords{"yi", "wan"};

}  // namespace

std::optional<std::string> parse(std::string_view text) {
  // Only '.' marks a fraction here, so "1,5" is not read as a decimal.
  static constexpr DecimalStyle kStyle{kScaleWords, ".", "dian", "fu", number_to_words, spell_digits};
  if (std::optional<std::string> spoken = read_decimal(text, kStyle)) return spoken;
  return read_version(text, "dian", number_to_words);
}

}  // namespace textnorm::tn::zh::decimal
