/*
 * Reads French decimal numbers through read_marked_number. It passes the scale words, the mark
 * words "point" and "virgule", "moins", and the French integer and digit spellers.
 */
#include "textnorm/src/tn/MarkedNumber.h"
#include "textnorm/src/tn/fr/NumberWords.h"
#include "textnorm/src/tn/fr/Taggers.h"

#include <array>

namespace textnorm::tn::fr::decimal {

namespace {

constexpr std::array<std::string_view, 7> kScaleWords{"billiard", "billion", "milliard", "milliards", "million",
    "millions", "mille"};

}  // namespace

std::optional<std::string> parse(std::string_view text) {
  // Built once as a constant and shared by every call.
  static constexpr MarkWords kWords{kScaleWords, "point", "virgule", "moins", number_to_words, spell_digits};
  return read_marked_number(text, kWords);
}

}  // namespace textnorm::tn::fr::decimal
