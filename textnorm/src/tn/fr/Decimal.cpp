#include "textnorm/src/tn/DecimalText.h"
#include "textnorm/src/tn/fr/NumberWords.h"
#include "textnorm/src/tn/fr/Taggers.h"

#include <array>

namespace textnorm::tn::fr::decimal {

namespace {

constexpr std::array<std::string_view, 7> kScaleWords{"billiard", "billion", "milliard", "milliards", "million",
    "millions", "mille"};

}  // namespace

std::optional<std::string> parse(std::string_view text) {
  static constexpr DecimalStyle kStyle{kScaleWords, ".,", "virgule", "moins", number_to_words, spell_digits};
  return read_decimal(text, kStyle);
}

}  // namespace textnorm::tn::fr::decimal
