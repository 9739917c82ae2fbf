#include "textnorm/src/tn/de/Taggers.h"

#include "textnorm/src/tn/PhoneGroups.h"

#include <algorithm>

namespace textnorm::tn::de::telephone {

namespace {

constexpr DigitWords kDigits{"null", "eins", "zwei", "drei", "vier", "fuenf", "sechs", "sieben", "acht", "neun"};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::vector<std::string> split_phone_groups(std::string_view text) { return tn::split_phone_groups(text); }

std::string spell_digit_group(std::string_view group) { return tn::spell_digit_group(group, kDigits); }

// Digits joined by full stops alone are a grouped number, a date or a
// version in German ("1.234.567", "12.05.1990"), never a telephone number.
std::optional<std::string> parse(std::string_view text) {
  if (std::ranges::all_of(text, [](char c) { return isDigit(c) || c == '.'; })) return std::nullopt;
  return read_phone_number(text, "plus", kDigits);
}

}  // namespace textnorm::tn::de::telephone
