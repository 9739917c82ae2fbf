#pragma once

// The Hindi spoken-to-written passes: each takes a whole text and returns it
// with what it recognises rewritten in Devanagari digits, copying every
// other word; they never fail. Words are compared byte for byte in the
// decomposed spelling (a nukta letter is its base letter followed by U+093C),
// so callers decompose precomposed letters first. Values are signed 64-bit;
// a run whose value would leave the range reads as nothing.

#include "textnorm/src/itn/ReadBack.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace textnorm::itn::hi {

using Words = std::span<const std::string_view>;

namespace cardinal {
// The value 0 to 99 of a number word of the lexicon.
std::optional<std::int64_t> word_to_value(std::string_view word);
// 100, 1000, 10^5, 10^7 or 10^9 for a scale word.
std::optional<std::int64_t> scale_value(std::string_view word);
bool is_hi_number_word(std::string_view word);
// "सवा", "साढ़े", "डेढ़", "ढाई", "पौन", "पौना", "पौने".
bool is_modifier(std::string_view word);
// The smallest scale value among the words; 1 when none is a scale word.
std::int64_t find_lowest_scale(Words words);
// A run of number and scale words ("दो हज़ार तीन सौ चार" 2304).
std::optional<std::int64_t> parse_compound_number(Words words);
// A run that may begin with a modifier ("साढ़े तीन सौ" 350).
std::optional<std::int64_t> words_to_number(Words words);
std::string to_devanagari(std::int64_t value);
// Every ASCII digit made the Devanagari digit of the same value.
std::string to_devanagari_str(std::string_view text);
// The Devanagari digit of 0 to 9 (three bytes of UTF-8).
std::string_view to_devanagari_digit(int digit);
// (the word without its last byte, that byte) when the word ends in one of
// "!", ",", ".", ":", ";", "?"; else (the word, "").
std::pair<std::string_view, std::string_view> strip_trailing_punct(std::string_view word);
std::string process(std::string_view text);

// Tests every pass shares: a lexicon, scale or modifier word; a word made
// only of Devanagari digits.
bool is_number_word(std::string_view word);
bool is_devanagari_digits(std::string_view word);
}  // namespace cardinal

namespace fraction {
std::string process(std::string_view text);
// (the fraction, the words it took) for "<numerator> बटा <denominator>".
std::optional<std::pair<std::string, std::size_t>> try_parse_bata_fraction(Words words, std::size_t start);
bool has_scale_word(Words words, std::size_t from);
bool is_non_fraction_context(std::string_view word);
}  // namespace fraction

namespace ordinal { std::string process(std::string_view text); }
namespace decimal { std::string process(std::string_view text); }

namespace money {
std::string process(std::string_view text);
// (the paise in Devanagari digits, the words taken) for number words
// before "पैसे" or "पैसा".
std::optional<std::pair<std::string, std::size_t>> try_parse_paise(Words words, std::size_t start);
}  // namespace money

namespace measure { std::string process(std::string_view text); }

namespace date {
std::string process(std::string_view text);
// (the position after the longest run of number words from `start`, its
// value); (start, nothing) when the run is empty or does not read.
std::pair<std::size_t, std::optional<std::int64_t>> find_number_span(Words words, std::size_t start);
std::pair<std::size_t, std::optional<std::string>> find_era_suffix(Words words, std::size_t position);
}  // namespace date

namespace time {
std::string process(std::string_view text);
using KeywordTest = bool (*)(std::string_view);
bool is_minute_word(std::string_view word);
bool is_second_word(std::string_view word);
bool is_measure_unit(std::string_view word);
std::pair<std::size_t, std::optional<std::int64_t>> find_number_then_keyword(Words words, std::size_t start,
                                                                             KeywordTest keyword);
std::string format_two_digit_devanagari(std::int64_t n);
std::string format_time(std::int64_t hour, std::int64_t minute, std::optional<std::int64_t> second);
}  // namespace time

namespace whitelist { std::string process(std::string_view text); }

namespace telephone {
std::string process(std::string_view text);
std::optional<std::string_view> english_digit_to_devanagari(std::string_view word);
// (the digits of the digit words from `start` joined, the words taken) when
// they make four digits or more.
std::optional<std::pair<std::string, std::size_t>> try_concat_devanagari_digits(Words words, std::size_t start);
}  // namespace telephone

namespace address { std::string process(std::string_view text); }

// The text with each precomposed nukta letter (U+0958 to U+095F) made its
// base letter followed by U+093C, as the passes' tables spell them.
std::string decompose_nukta(std::string_view text);

// The eleven passes in their order, each on the output of the one before:
// whitelist, money, date, time, measure, fraction, ordinal, decimal,
// cardinal, telephone, address. The text is taken as it is: callers trim and
// decompose it first.
std::string run_passes(std::string_view text);

// The passes without the read-back of the numbers they write, for a caller
// that compares the written values with the text itself.
std::string written_passes(std::string_view text);

// A pass kept for completeness; the chain does not run it.
namespace word { std::string process(std::string_view text); }

// How the language's written numbers read back to the words said.
const SpokenForms& spoken_forms();

}  // namespace textnorm::itn::hi
