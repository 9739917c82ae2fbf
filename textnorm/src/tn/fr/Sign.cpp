#include "textnorm/src/tn/SignedQuantities.h"
#include "textnorm/src/tn/fr/Taggers.h"

#include <array>

namespace textnorm::tn::fr::sign {

std::optional<std::string> parse(std::string_view text) {
  // French has no word "No": with or without its point it is the sign.
  static constexpr std::array<SignWord, 7> kSigns{{{"\u00A7", "paragraphe"}, {"N\u00B0", "numero"}, {"n\u00B0", "numero"},
                                                    {"No.", "numero"}, {"No", "numero"}, {"no.", "numero"}, {"no", "numero"}}};
  static constexpr std::array<QuantityReader, 3> kNumbers{range::parse, cardinal::parse, decimal::parse};
  static constexpr std::array<QuantityReader, 2> kQuantities{money::parse, measure::parse};
  if (std::optional<std::string> spoken = read_after_sign(text, kSigns, kNumbers)) return spoken;
  return read_joined_quantity(text, kQuantities);
}

}  // namespace textnorm::tn::fr::sign
