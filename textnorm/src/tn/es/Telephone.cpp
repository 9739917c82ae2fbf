#include "textnorm/src/tn/es/Taggers.h"

#include "textnorm/src/tn/PhoneGroups.h"

namespace textnorm::tn::es::telephone {

namespace {

constexpr DigitWords kDigits{"cero", "uno", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve"};

}  // namespace

std::vector<std::string> split_phone_groups(std::string_view text) { return tn::split_phone_groups(text); }

std::string spell_digit_group(std::string_view group) { return tn::spell_digit_group(group, kDigits); }

std::optional<std::string> parse(std::string_view text) { return read_phone_number_on_evidence(text, "mas", kDigits); }

}  // namespace textnorm::tn::es::telephone
