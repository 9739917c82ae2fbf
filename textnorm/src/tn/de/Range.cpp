/*
 * Reads a German range by handing read_range the words "bis" and "zu" and two lists of readers.
 * The first quantity may be a cardinal or a decimal; the second may also be a measure or money,
 * and the readers are listed in the order they are tried.
 */
#include "textnorm/src/tn/NumberRanges.h"
#include "textnorm/src/tn/de/Taggers.h"

#include <array>

namespace textnorm::tn::de::range {

std::optional<std::string> parse(std::string_view text) {
  static constexpr std::array<QuantityReader, 2> kFirst{cardinal::parse, decimal::parse};
  static constexpr std::array<QuantityReader, 4> kLast{measure::parse, money::parse, cardinal::parse, decimal::parse};
  static constexpr RangeWords kWords{"bis", "zu", kFirst, kLast};
  return read_range(text, kWords);
}

}  // namespace textnorm::tn::de::range
