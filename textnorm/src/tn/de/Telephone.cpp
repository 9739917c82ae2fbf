#include "textnorm/src/tn/de/Taggers.h"

#include "textnorm/src/tn/PhoneGroups.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <algorithm>

namespace textnorm::tn::de::telephone {

namespace {

constexpr DigitWords kDigits{"null", "eins", "zwei", "drei", "vier", "fuenf", "sechs", "sieben", "acht", "neun"};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::vector<std::string> split_phone_groups(std::string_view text) { return tn::split_phone_groups(text); }

std::string spell_digit_group(std::string_view group) { return tn::spell_digit_group(group, kDigits); }

// A German telephone number begins with its trunk prefix or its country
// code ("030 ...", "(0)89-...", "+49 ..."): "1914-1918" is a span of years.
// Digits joined by full stops alone are a grouped number, a date or a
// version ("1.234.567", "12.05.1990").
std::optional<std::string> parse(std::string_view text) {
  const std::string_view t = unicode::trim(text);
  if (!t.starts_with('0') && !t.starts_with('+') && !t.starts_with('(')) return std::nullopt;
  if (std::ranges::all_of(t, [](char c) { return isDigit(c) || c == '.'; })) return std::nullopt;
  return read_phone_number(t, "plus", kDigits);
}

}  // namespace textnorm::tn::de::telephone
