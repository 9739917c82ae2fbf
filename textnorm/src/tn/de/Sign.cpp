/*
 * Reads German text that has a sign in it. First it tries a number after "§§" or "§", said as
 * "paragrafen" or "paragraf", reading that number as a range, a cardinal or a decimal. Failing
 * that, it tries a money or measure quantity joined to a word.
 */
#include "textnorm/src/tn/SignedQuantities.h"
#include "textnorm/src/tn/de/Taggers.h"

#include <array>

namespace textnorm::tn::de::sign {

std::optional<std::string> parse(std::string_view text) {
  // The double sign is listed before the single one.
  static constexpr std::array<SignWord, 2> kSigns{{{"\u00A7\u00A7", "paragrafen"}, {"\u00A7", "paragraf"}}};
  static constexpr std::array<QuantityReader, 3> kNumbers{range::parse, cardinal::parse, decimal::parse};
  static constexpr std::array<QuantityReader, 2> kQuantities{money::parse, measure::parse};
  if (std::optional<std::string> spoken = read_after_sign(text, kSigns, kNumbers)) return spoken;
  return read_joined_quantity(text, kQuantities);
}

}  // namespace textnorm::tn::de::sign
