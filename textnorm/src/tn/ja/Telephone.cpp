#include "textnorm/src/tn/ja/Taggers.h"

#include "textnorm/src/tn/PhoneGroups.h"
#include "textnorm/src/tn/PointedNumbers.h"

namespace textnorm::tn::ja::telephone {

namespace {

constexpr DigitWords kDigits{"zero", "ichi", "ni", "san", "yon", "go", "roku", "nana", "hachi", "kyuu"};

}  // namespace

std::vector<std::string> split_phone_groups(std::string_view text) { return tn::split_phone_groups(text); }

std::string spell_digit_group(std::string_view group) { return tn::spell_digit_group(group, kDigits); }

// Digits alone or between points or spaces are counts or a version here.
std::optional<std::string> parse(std::string_view text) {
  if (!has_phone_shape(text)) return std::nullopt;
  return read_phone_number(text, "purasu", kDigits);
}

}  // namespace textnorm::tn::ja::telephone
