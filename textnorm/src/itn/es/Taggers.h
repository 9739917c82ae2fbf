#pragma once

// The Spanish spoken-to-written taggers: each reads one spoken text and
// answers its written form, or nothing when the text is not of its class.
// Amounts are read by the cardinal reader in signed 128-bit arithmetic, where
// a value that would leave the range reads as nothing.

#include "textnorm/src/itn/ReadBack.h"
#include "textnorm/src/text/Int128Text.h"

#include <cstdint>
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

namespace time {
std::optional<std::string> parse(std::string_view text);
std::string format_time(std::string_view article, std::int64_t hour, std::int64_t minutes,
                        const std::optional<std::string>& period, const std::optional<std::string>& zone);
std::optional<std::int64_t> parse_hour_word(std::string_view text);
std::optional<std::int64_t> parse_minutes_before(std::string_view text);
}  // namespace time

namespace date {
std::optional<std::string> parse(std::string_view text);
std::optional<Value> parse_day(std::string_view text);
}  // namespace date

namespace whitelist { std::optional<std::string> parse(std::string_view text); }
namespace punctuation { std::optional<std::string> parse(std::string_view text); }
namespace electronic { std::optional<std::string> parse(std::string_view text); }

namespace telephone {
std::optional<std::string> parse(std::string_view text);
std::optional<int> single_digit(std::string_view word);
// Digits grouped as a telephone number: 7 as 3-4, 8 as 4-4, 9 as 3-3-3, 10
// as 3-3-4, any other count as they are.
std::string format_phone_number(std::string_view digits);
}  // namespace telephone

// How the language's written numbers read back to the words said.
const SpokenForms& spoken_forms();

}  // namespace textnorm::itn::es
