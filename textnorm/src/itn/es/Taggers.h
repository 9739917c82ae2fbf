#pragma once

// The Spanish spoken-to-written taggers: each reads one spoken text and
// answers its written form, or nothing when the text is not of its class.
// Amounts are read by the cardinal reader in signed 128-bit arithmetic, where
// a value that would leave the range reads as nothing.

#include "textnorm/src/text/Int128Text.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace textnorm::itn::es {

using int128::Value;

namespace cardinal {
// The value of lower-case number words, read leniently ("cinco cinco" 10);
// zero only from the exact text "cero".
std::optional<Value> words_to_number(std::string_view text);
std::optional<int> word_to_digit(std::string_view word);
bool contains_heavy_structure(std::string_view text);
std::optional<std::string> parse(std::string_view text);
}  // namespace cardinal

namespace ordinal {
std::optional<std::string> parse(std::string_view text);
std::string with_prefix(const std::optional<std::string>& prefix, std::string_view ordinal);
}  // namespace ordinal

namespace decimal {
std::optional<std::string> parse(std::string_view text);
std::optional<std::string> parse_decimal_part(std::string_view text);
std::pair<std::string, std::optional<std::string>> extract_scale_suffix(std::string_view text);
std::optional<int> try_parse_unit(std::string_view word);
std::optional<int> try_parse_single(std::string_view word);
}  // namespace decimal

namespace fraction {
std::optional<std::string> parse(std::string_view text);
std::optional<std::string> parse_simple_fraction(std::string_view text);
std::optional<int> parse_denom_unit(std::string_view word);
}  // namespace fraction

namespace money {
std::optional<std::string> parse(std::string_view text);
// The fallback readers, on lower-case, trimmed text.
std::optional<std::string> parse_con_amount(std::string_view text);
std::optional<std::string> parse_simple(std::string_view text);
std::optional<std::string> parse_cents_only(std::string_view text);
std::optional<std::string> parse_subunit_only(std::string_view text);
}  // namespace money

namespace measure { std::optional<std::string> parse(std::string_view text); }

}  // namespace textnorm::itn::es
