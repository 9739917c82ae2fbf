/*
 * Reads only a money or measure quantity joined to a word, trying money first.
 */
#include "textnorm/src/tn/SignedQuantities.h"
#include "textnorm/src/tn/hi/Taggers.h"

#include <array>

namespace textnorm::tn::hi::sign {

std::optional<std::string> parse(std::string_view text) {
  static constexpr std::array<QuantityReader, 2> kQuantities{money::parse, measure::parse};
  return read_joined_quantity(text, kQuantities);
}

}  // namespace textnorm::tn::hi::sign
