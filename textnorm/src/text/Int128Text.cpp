/*
 * Provides checked signed 128-bit arithmetic through the compiler's overflow builtins, and
 * conversion to and from plain decimal text. fromDigits builds on multiply and add, so too many
 * digits give nothing rather than a wrapped value.
 */
#include "textnorm/src/text/Int128Text.h"

#include <algorithm>

namespace textnorm::int128 {

std::optional<Value> add(Value a, Value b) {
  Value sum;
  if (__builtin_add_overflow(a, b, &sum)) return std::nullopt;
  return sum;
}

std::optional<Value> multiply(Value a, Value b) {
  Value product;
  if (__builtin_mul_overflow(a, b, &product)) return std::nullopt;
  return product;
}

// Digits are pushed lowest first, and the string is reversed at the end: -120 pushes 0, 2, 1 and
// '-', then reads "-120".
std::string toDecimal(Value value) {
  // The magnitude as unsigned, so the most negative value has one too.
  unsigned __int128 magnitude =
      value < 0 ? static_cast<unsigned __int128>(0) - static_cast<unsigned __int128>(value)
                : static_cast<unsigned __int128>(value);
  std::string out;
  do {
    out.push_back(static_cast<char>('0' + static_cast<int>(magnitude % 10)));
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) out.push_back('-');
  std::reverse(out.begin(), out.end());
  return out;
}

// For "0042", value goes 0, 0, 4, 42. A value above the largest __int128 (about 1.7e38) fails at
// the multiply or add that would pass it.
std::optional<Value> fromDigits(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  Value value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    const std::optional<Value> shifted = multiply(value, 10);
    if (!shifted) return std::nullopt;
    const std::optional<Value> next = add(*shifted, c - '0');
    if (!next) return std::nullopt;
    value = *next;
  }
  return value;
}

}  // namespace textnorm::int128
