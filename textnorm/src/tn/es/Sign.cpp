/*
 * Reads a written sign before a number, such as "§" or "N.º", as "parrafo" or "numero", followed
 * by the number read through the range, cardinal or decimal taggers. When that fails, money and
 * measure are tried through read_joined_quantity.
 */
#include "textnorm/src/tn/SignedQuantities.h"
#include "textnorm/src/tn/es/Taggers.h"

#include <array>

namespace textnorm::tn::es::sign {

std::optional<std::string> parse(std::string_view text) {
  // "No" without its point is the word ("No 3 veces, sino 4").
  static constexpr std::array<SignWord, 9> kSigns{{{"\u00A7", "parrafo"}, {"No.", "numero"}, {"N\u00BA", "numero"}, {"n\u00BA", "numero"},
                                                    {"N.\u00BA", "numero"}, {"n.\u00BA", "numero"}, {"N\u00B0", "numero"},
                                                    {"N.o", "numero"}, {"n.o", "numero"}}};
  static constexpr std::array<QuantityReader, 3> kNumbers{range::parse, cardinal::parse, decimal::parse};
  static constexpr std::array<QuantityReader, 2> kQuantities{money::parse, measure::parse};
  // The sign reading is tried first; the joined-quantity reading runs only when it yields nothing.
  if (std::optional<std::string> spoken = read_after_sign(text, kSigns, kNumbers)) return spoken;
  return read_joined_quantity(text, kQuantities);
}

}  // namespace textnorm::tn::es::sign
