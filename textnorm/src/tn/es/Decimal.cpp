/*
 * Speaks Spanish decimal numbers by handing read_marked_number the scale words, "punto" and "coma"
 * for the two marks, "menos" for the sign, and the integer and digit spellers.
 */
#include "textnorm/src/tn/MarkedNumber.h"
#include "textnorm/src/tn/es/NumberWords.h"
#include "textnorm/src/tn/es/Taggers.h"

#include <array>

namespace textnorm::tn::es::decimal {

namespace {

// Each form sits ahead of the shorter form it begins with.
constexpr std::array<std::string_view, 6> kScaleWords{"billones", "billon", "mil millones", "millones", "millon",
    "mil"};

}  // namespace

std::optional<std::string> parse(std::string_view text) {
  static constexpr MarkWords kWords{kScaleWords, "punto", "coma", "menos", number_to_words, spell_digits};
  return read_marked_number(text, kWords);
}

}  // namespace textnorm::tn::es::decimal
