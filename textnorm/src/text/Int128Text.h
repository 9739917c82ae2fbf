#pragma once

// Signed 128-bit integers as the spoken-to-written readers need them: checked
// sums and products (nothing past the range instead of a wrapped value) and
// plain decimal text in both directions.

#include <optional>
#include <string>
#include <string_view>

namespace textnorm::int128 {

using Value = __int128;

std::optional<Value> add(Value a, Value b);
std::optional<Value> multiply(Value a, Value b);

// Plain decimal: no separators, a leading "-" when negative.
std::string toDecimal(Value value);

// One or more ASCII digits and nothing else (leading zeros allowed), read as
// a non-negative value; nothing when the text is not that or does not fit.
std::optional<Value> fromDigits(std::string_view digits);

}  // namespace textnorm::int128
