#pragma once

// English number words shared by every written-to-spoken tagger: lower-case
// ASCII words separated by single spaces, short scale, no hyphens.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace textnorm::tn::en {

// The words of one group, n from 0 to 1999 (0 gives the empty text; 1000 to
// 1999 read "ten hundred" to "nineteen hundred ninety nine").
std::string chunk_to_words(std::uint32_t n);

// The plain reading of any signed 64-bit value, with no "and".
std::string number_to_words(std::int64_t n);

// The largest value number_to_words_and is defined for, plus one.
constexpr unsigned __int128 kNumberWordsAndLimit = static_cast<unsigned __int128>(2000) * 1'000'000'000'000'000'000ULL;

// The reading with "and" after the last "hundred" (1105: "one thousand one
// hundred and five"); n must stay below kNumberWordsAndLimit.
std::string number_to_words_and(unsigned __int128 n);

// Every ASCII digit of `text` read as its own word; everything else dropped.
std::string spell_digits(std::string_view text);

// A signed 64-bit decimal: an optional single "+" or "-", then one or more
// ASCII digits and nothing else; nothing when it does not fit.
std::optional<std::int64_t> parse_integer(std::string_view text);

// One or more ASCII digits only, read as an unsigned 128-bit value; nothing
// when it does not fit.
std::optional<unsigned __int128> parse_digits_u128(std::string_view digits);

bool is_ascii_digits(std::string_view text);

// The digits of a number grouped by commas in thousands ("1,237": a first
// group of one to three digits, every later one of exactly three), or the
// text itself when it has no comma; nothing for any other use of commas,
// such as a list without spaces ("3,1") or a grouping that is no thousands
// ("2000,000,00").
std::optional<std::string> without_thousands_commas(std::string_view text);

namespace ordinal {

// The ordinal reading of cardinal words ("twenty one" -> "twenty first").
std::string cardinal_to_ordinal(std::string_view words);

std::string number_to_ordinal_words(std::int64_t n);

}  // namespace ordinal

}  // namespace textnorm::tn::en
