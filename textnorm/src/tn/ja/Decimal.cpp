#include "textnorm/src/tn/DecimalText.h"
#include "textnorm/src/tn/ja/NumberWords.h"
#include "textnorm/src/tn/ja/Taggers.h"

#include <array>

namespace textnorm::tn::ja::decimal {

namespace {

constexpr std::array<std::string_view, 2> kScaleWords{"oku", "man"};

}  // namespace

std::optional<std::string> parse(std::string_view text) {
  static constexpr DecimalStyle kStyle{kScaleWords, ".,", "ten", "mainasu", number_to_words, spell_digits};
  return read_decimal(text, kStyle);
}

}  // namespace textnorm::tn::ja::decimal
