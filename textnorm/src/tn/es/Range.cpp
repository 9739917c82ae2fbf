/*
 * Reads a Spanish numeric range through read_range, with "a" as the joining word and the cardinal,
 * decimal, measure, money and time taggers as its readers.
 */
#include "textnorm/src/tn/NumberRanges.h"
#include "textnorm/src/tn/es/Taggers.h"

#include <array>

namespace textnorm::tn::es::range {

std::optional<std::string> parse(std::string_view text) {
  static constexpr std::array<QuantityReader, 2> kQuantities{measure::parse, money::parse};
  static constexpr RangeWords kWords{"a", cardinal::parse, decimal::parse, kQuantities, time::parse};
  return read_range(text, kWords);
}

}  // namespace textnorm::tn::es::range
