#include "textnorm/src/tn/DecimalText.h"
#include "textnorm/src/tn/hi/NumberWords.h"
#include "textnorm/src/tn/hi/Taggers.h"

#include <array>

namespace textnorm::tn::hi::decimal {

namespace {

constexpr std::array<std::string_view, 3> kScaleWords{"crore", "lakh", "hazaar"};

}  // namespace

std::optional<std::string> parse(std::string_view text) {
  static constexpr DecimalStyle kStyle{kScaleWords, ".", "dashmlav", "rhin", number_to_words, spell_digits};
  return read_decimal(text, kStyle);
}

}  // namespace textnorm::tn::hi::decimal
