#include "textnorm/src/tn/DecimalText.h"
#include "textnorm/src/tn/de/NumberWords.h"
#include "textnorm/src/tn/de/Taggers.h"

#include <array>

namespace textnorm::tn::de::decimal {

namespace {

constexpr std::array<std::string_view, 9> kScaleWords{"billiarden", "billiarde", "billionen", "billion",
    "milliarden", "milliarde", "millionen", "million", "tausend"};

}  // namespace

std::optional<std::string> parse(std::string_view text) {
  static constexpr DecimalStyle kStyle{kScaleWords, ",", "komma", "minus", number_to_words, spell_digits};
  return read_decimal(text, kStyle);
}

}  // namespace textnorm::tn::de::decimal
