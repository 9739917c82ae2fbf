/*
 * Spells Indian phone numbers in romanized Hindi digit words, with "plus" for a leading plus sign.
 * The shared phone reader gets the digit words and a shape set with the trunk_zero flag and one
 * mobile grouping.
 */
#include "textnorm/src/tn/hi/Taggers.h"

#include "textnorm/src/tn/PhoneGroups.h"

#include <array>

namespace textnorm::tn::hi::telephone {

namespace {

constexpr DigitWords kDigits{"shunya", "ek", "do", "teen", "chaar", "paanch", "chhah", "saat", "aath", "nau"};

// A mobile number of India: "98765 43210".
constexpr std::array<PhoneGrouping, 1> kGroupings{{{"55", "6789"}}};
constexpr PhoneShapes kShapes{.trunk_zero = true, .groupings = kGroupings};

}  // namespace

std::vector<std::string> split_phone_groups(std::string_view text) { return tn::split_phone_groups(text); }

std::string spell_digit_group_hi(std::string_view group) { return tn::spell_digit_group(group, kDigits); }

std::optional<std::string> parse(std::string_view text) { return read_phone_number(text, "plus", kDigits, kShapes); }

}  // namespace textnorm::tn::hi::telephone
