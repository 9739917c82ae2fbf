#pragma once

// The French spoken-to-written taggers: each reads one spoken text and
// answers its written form, or nothing when the text is not of its class.
// Number words are read by the cardinal reader in signed 128-bit arithmetic,
// where a value that would leave the range reads as nothing.

#include "textnorm/src/itn/ReadBack.h"
#include "textnorm/src/text/Int128Text.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace textnorm::itn::fr {

using int128::Value;

namespace cardinal {
// The value of lower-case number words, read leniently ("deux mille trois
// mille" is 5000); nothing for 0, for an unknown word and past the range.
std::optional<Value> words_to_number(std::string_view text);
// Whether lower-case words, with blanks or hyphens, are one number below a
// hundred made of several words ("vingt deux", "soixante dix",
// "quatre vingt dix neuf"): written with blanks, they are still one number.
bool is_compound_below_hundred(std::string_view text);
std::optional<std::string> parse(std::string_view text);
}  // namespace cardinal

namespace ordinal {
std::optional<std::string> parse(std::string_view text);
// An ordinal stem back to cardinal words ("dix-neuv" "dix neuf"); nothing
// only for an empty text.
std::optional<std::string> reconstruct_cardinal(std::string_view stem);
}  // namespace ordinal

namespace decimal {
std::optional<std::string> parse(std::string_view text);
// On lower-case text: "trois virgule quatorze" "3,14".
std::optional<std::string> parse_virgule_decimal(std::string_view text);
std::optional<std::int64_t> parse_integer_part(std::string_view text);
}  // namespace decimal

namespace fraction {
std::optional<std::string> parse(std::string_view text);
std::optional<std::string> parse_simple_fraction(std::string_view text);
}  // namespace fraction

namespace money {
std::optional<std::string> parse(std::string_view text);
// An amount in digits, thousands set apart by blanks ("2 000"), or a
// decimal ("3,5").
std::optional<std::string> parse_money_number(std::string_view text);
}  // namespace money

namespace measure {
std::optional<std::string> parse(std::string_view text);
// On lower-case, trimmed text.
std::optional<std::string> parse_number_value(std::string_view text);
}  // namespace measure

namespace date { std::optional<std::string> parse(std::string_view text); }
namespace time { std::optional<std::string> parse(std::string_view text); }
namespace whitelist { std::optional<std::string> parse(std::string_view text); }
namespace punctuation { std::optional<std::string> parse(std::string_view text); }
namespace word { std::optional<std::string> parse(std::string_view text); }

namespace electronic {
std::optional<std::string> parse(std::string_view text);
std::string convert_email_part(std::string_view text);
}  // namespace electronic

namespace telephone {
std::optional<std::string> parse(std::string_view text);
std::optional<int> parse_single_digit(std::string_view word);
}  // namespace telephone

// Decimal digits of a non-negative value with one blank between groups of
// three counted from the right ("1 234 567").
std::string grouped_digits(Value value);

// How the language's written numbers read back to the words said.
const SpokenForms& spoken_forms();

}  // namespace textnorm::itn::fr
