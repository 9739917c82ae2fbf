/*
 * Reads a French range through read_range, with "a" as both joining words. The first side is read
 * as a cardinal or a decimal. The last side's readers list measure and money before the bare
 * numbers.
 */
#include "textnorm/src/tn/NumberRanges.h"
#include "textnorm/src/tn/fr/Taggers.h"

#include <array>

namespace textnorm::tn::fr::range {

std::optional<std::string> parse(std::string_view text) {
  static constexpr std::array<QuantityReader, 2> kFirst{cardinal::parse, decimal::parse};
  static constexpr std::array<QuantityReader, 4> kLast{measure::parse, money::parse, cardinal::parse, decimal::parse};
  static constexpr RangeWords kWords{"a", "a", kFirst, kLast};
  return read_range(text, kWords);
}

}  // namespace textnorm::tn::fr::range
