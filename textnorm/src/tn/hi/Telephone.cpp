#include "textnorm/src/tn/hi/Taggers.h"

#include "textnorm/src/tn/PhoneGroups.h"

namespace textnorm::tn::hi::telephone {

namespace {

constexpr DigitWords kDigits{"shunya", "ek", "do", "teen", "chaar", "paanch", "chhah", "saat", "aath", "nau"};

}  // namespace

std::vector<std::string> split_phone_groups(std::string_view text) { return tn::split_phone_groups(text); }

std::string spell_digit_group_hi(std::string_view group) { return tn::spell_digit_group(group, kDigits); }

std::optional<std::string> parse(std::string_view text) { return read_phone_number(text, "plus", kDigits); }

}  // namespace textnorm::tn::hi::telephone
