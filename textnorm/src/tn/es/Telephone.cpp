/*
 * Reads Spanish phone numbers with Spanish digit words and the shapes below. The thin wrappers
 * split and spell digit groups through the shared helpers, passing the same kDigits.
 */
#include "textnorm/src/tn/es/Taggers.h"

#include "textnorm/src/tn/PhoneGroups.h"

#include <array>

namespace textnorm::tn::es::telephone {

namespace {

// Ordered from 0 to 9, so each digit indexes its own word.
constexpr DigitWords kDigits{"cero", "uno", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve"};

// Spain writes its nine-digit numbers, which have no trunk prefix, as
// "612 345 678" or "912 34 56 78".
constexpr std::array<PhoneGrouping, 2> kGroupings{{{"333", "6789"}, {"3222", "6789"}}};
// Turns off the trunk-zero shape and allows only the two groupings above.
constexpr PhoneShapes kShapes{.trunk_zero = false, .groupings = kGroupings};

}  // namespace

std::vector<std::string> split_phone_groups(std::string_view text) { return tn::split_phone_groups(text); }

std::string spell_digit_group(std::string_view group) { return tn::spell_digit_group(group, kDigits); }

std::optional<std::string> parse(std::string_view text) { return read_phone_number(text, "mas", kDigits, kShapes); }

}  // namespace textnorm::tn::es::telephone
