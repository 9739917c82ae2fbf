#include "textnorm/src/tn/ja/Taggers.h"

#include "textnorm/src/tn/PhoneGroups.h"

namespace textnorm::tn::ja::telephone {

namespace {

constexpr DigitWords kDigits{"zero", "ichi", "ni", "san", "yon", "go", "roku", "nana", "hachi", "kyuu"};

}  // namespace

std::vector<std::string> split_phone_groups(std::string_view text) { return tn::split_phone_groups(text); }

std::string spell_digit_group(std::string_view group) { return tn::spell_digit_group(group, kDigits); }

std::optional<std::string> parse(std::string_view text) { return read_phone_number(text, "purasu", kDigits); }

}  // namespace textnorm::tn::ja::telephone
