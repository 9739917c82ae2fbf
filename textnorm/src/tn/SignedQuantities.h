#pragma once

// Quantities written with a sign the code route reads out, which every
// language shares: a sign before a number ("§15", "Nº 5") and a quantity
// joined to a word by a hyphen ("20$-Note", "15%-Hürde").

#include "textnorm/src/tn/NumberRanges.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace textnorm::tn {

// A sign and the word it is read as.
struct SignWord {
  std::string_view sign;
  std::string_view word;
};

// `text` as "<word> <number>" when it is one of `signs`, optional white
// space and a number read whole by one of `readers`; nothing otherwise. The
// longest sign that begins the text is taken ("§§" before "§"); a sign that
// ends in a letter needs the space ("No5" is a code).
std::optional<std::string> read_after_sign(std::string_view text, std::span<const SignWord> signs,
                                           std::span<const QuantityReader> readers);

// `text` as "<quantity>-<word>" when it is a quantity that ends in a sign or
// a unit ("20$", "15%", "20°"), read whole by one of `readers`, a hyphen and
// a word that begins with a letter; nothing otherwise.
std::optional<std::string> read_joined_quantity(std::string_view text, std::span<const QuantityReader> readers);

}  // namespace textnorm::tn
