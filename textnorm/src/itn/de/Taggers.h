#pragma once

// The German spoken-to-written taggers: each reads one spoken text and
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

namespace textnorm::itn::de {

using int128::Value;

namespace cardinal {
// Number compounds cut into their parts ("dreihundertvier" "drei hundert
// vier"); a word that cannot be cut stays whole.
std::string decompose_compound(std::string_view text);
std::string decompose_compound_public(std::string_view text);
// The value of lower-case number words; nothing for 0 and unknown words.
std::optional<Value> words_to_number(std::string_view text);
std::optional<std::string> parse(std::string_view text);
}  // namespace cardinal

namespace ordinal { std::optional<std::string> parse(std::string_view text); }
namespace decimal { std::optional<std::string> parse(std::string_view text); }

namespace fraction {
std::optional<std::string> parse(std::string_view text);
std::optional<std::string> parse_simple_fraction(std::string_view text);
std::optional<Value> parse_denominator(std::string_view word);
}  // namespace fraction

namespace money {
std::optional<std::string> parse(std::string_view text);
std::optional<std::string> parse_simple_money(std::string_view text);
std::optional<std::string> parse_cents_only(std::string_view text);
std::optional<std::string> parse_decimal_digits(std::string_view text);
}  // namespace money

namespace measure {
std::optional<std::string> parse(std::string_view text);
std::optional<std::string> parse_number_value(std::string_view text);
}  // namespace measure

namespace date {
std::optional<std::string> parse(std::string_view text);
std::optional<Value> parse_year(std::string_view text);
std::optional<Value> parse_ordinal_day(std::string_view word);
}  // namespace date

namespace time {
std::optional<std::string> parse(std::string_view text);
std::optional<std::int64_t> parse_time_number(std::string_view text);
std::pair<std::string, std::optional<std::string>> extract_time_modifier(std::string_view text);
std::pair<std::string, std::optional<std::string>> extract_timezone(std::string_view text);
}  // namespace time

namespace whitelist { std::optional<std::string> parse(std::string_view text); }
namespace punctuation { std::optional<std::string> parse(std::string_view text); }
namespace electronic { std::optional<std::string> parse(std::string_view text); }
namespace telephone { std::optional<std::string> parse(std::string_view text); }

// How the language's written numbers read back to the words said.
const SpokenForms& spoken_forms();

}  // namespace textnorm::itn::de
