#pragma once

// Random amounts written the way a language writes them, for the money and
// measure taggers' property tests: the digits of a whole value, grouped in
// thousands (or the Indian way) or not, and an optional decimal part.

#include <cstdint>
#include <random>
#include <string>

struct AmountNotation {
  std::string group;    // the mark between groups of digits
  std::string decimal;  // the decimal mark
  bool indian = false;  // pairs before the last three digits
};

struct RandomAmount {
  std::int64_t whole = 0;
  std::string fraction;  // the digits after the decimal mark, empty for none
  std::string written;
};

inline std::string group_digits(const std::string& digits, const AmountNotation& notation, bool indian) {
  std::string out;
  std::size_t first = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
  if (indian && digits.size() > 3) {
    const std::size_t head = digits.size() - 3;
    first = head % 2 == 0 ? 2 : 1;
    out = digits.substr(0, first);
    for (std::size_t i = first; i < head; i += 2) out += notation.group + digits.substr(i, 2);
    return out + notation.group + digits.substr(head);
  }
  out = digits.substr(0, first);
  for (std::size_t i = first; i < digits.size(); i += 3) out += notation.group + digits.substr(i, 3);
  return out;
}

// A whole value below 10^12 (so every language has words for it) written
// with or without groups, and sometimes one or two decimal digits.
inline RandomAmount random_amount(std::mt19937_64& random, const AmountNotation& notation) {
  RandomAmount amount;
  const int magnitude = std::uniform_int_distribution<int>(0, 11)(random);
  std::int64_t limit = 1;
  for (int i = 0; i < magnitude; ++i) limit *= 10;
  amount.whole = std::uniform_int_distribution<std::int64_t>(limit == 1 ? 0 : limit / 10, limit * 10 - 1)(random);
  const std::string digits = std::to_string(amount.whole);
  const bool grouped = digits.size() > 3 && random() % 2 == 0;
  amount.written = grouped ? group_digits(digits, notation, notation.indian && random() % 2 == 0) : digits;
  const int decimals = static_cast<int>(random() % 3);
  for (int i = 0; i < decimals; ++i) amount.fraction += static_cast<char>('0' + random() % 10);
  if (decimals > 0) amount.written += notation.decimal + amount.fraction;
  return amount;
}
