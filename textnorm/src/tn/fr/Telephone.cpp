/*
 * Spells French phone numbers by handing the shared phone reader the French digit words, zero
 * first and indexed by digit value, and "plus" as the word for a leading plus sign; the splitting
 * and group-spelling functions only forward to the shared code.
 */
#include "textnorm/src/tn/fr/Taggers.h"

#include "textnorm/src/tn/PhoneGroups.h"

namespace textnorm::tn::fr::telephone {

namespace {

constexpr DigitWords kDigits{"zero", "un", "deux", "trois", "quatre", "cinq", "six", "sept", "huit", "neuf"};

}  // namespace

std::vector<std::string> split_phone_groups(std::string_view text) { return tn::split_phone_groups(text); }

std::string spell_digit_group(std::string_view group) { return tn::spell_digit_group(group, kDigits); }

std::optional<std::string> parse(std::string_view text) { return read_phone_number(text, "plus", kDigits); }

}  // namespace textnorm::tn::fr::telephone
