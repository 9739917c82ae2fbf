#include "textnorm/src/tn/DecimalText.h"
#include "textnorm/src/tn/PointedNumbers.h"
#include "textnorm/src/tn/ja/NumberWords.h"
#include "textnorm/src/tn/ja/Taggers.h"

#include <array>

namespace textnorm::tn::ja::decimal {

namespace {

constexpr std::array<std::string_view, 2> kScaleWords{"oku", "man"};

}  // namespace

std::optional<std::string> parse(std::string_view text) {
  static constexpr DecimalStyle kStyle{kScaleWords, ".,", "ten", "mainasu", number_to_words, spell_digits};
  // A comma before three digits groups thousands ("1,234"); before any
  // other count of digits it may be a decimal comma ("1,5").
  if (read_grouped_integer(text, Grouping::thousands)) return std::nullopt;
  if (std::optional<std::string> spoken = read_decimal(text, kStyle)) return spoken;
  return read_version(text, "ten", number_to_words);
}

}  // namespace textnorm::tn::ja::decimal
