#pragma once

// The English spoken-to-written taggers: each reads one spoken text and
// answers its written form, or nothing when the text is not of its class.
// Each lives in a file of its own; all number words are read by the cardinal
// reader, in signed 128-bit arithmetic where every overflow reads as nothing.

#include "textnorm/src/text/Int128Text.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace textnorm::itn::en {

using int128::Value;

namespace cardinal {

using Reading = std::optional<Value> (*)(std::string_view);

// The grammatical reading of a whole text ("two hundred twenty five" 225),
// with digit words in a row read as a digit string ("one two three" 123) and
// numbers below a hundred that do not compose read as digit groups ("twenty
// twenty" 2020, not 40). "and" and "a" belong to a number only inside it
// ("a hundred and five"): "five and six" is two numbers and reads as nothing.
std::optional<Value> words_to_number(std::string_view text);
// The grammatical reading of lower-case words, "a" and "and" already gone.
std::optional<Value> grammatical_words_to_number(std::span<const std::string_view> words);
// The digit-group reading ("one twenty five" 125, "nineteen eighty four" 1984).
std::optional<Value> words_to_number_aviation(std::string_view text);
// "o", "oh", "zero" to "nine" (exact, lower case) to their digit.
std::optional<char> single_digit_char(std::string_view word);
// Lower-case "twenty" to "ninety".
bool is_tens_word(std::string_view word);
// Lower-case "hundred" and the scale words ("thousand", "lakh", ...).
bool is_scale_word(std::string_view word);

// Two or more digit words and nothing else ("nine oh two one oh"), in any
// case, to their digits as said ("90210"); nothing for any other text.
std::optional<std::string> spoken_digits(std::string_view text);

// The tagger: digits said one by one as their digit string, other number
// words as the reading reads them.
std::optional<std::string> parse_with_reading(std::string_view text, Reading reading);
std::optional<std::string> parse(std::string_view text);
std::optional<std::string> parse_aviation(std::string_view text);

}  // namespace cardinal

namespace ordinal {
// A spoken ordinal with its suffix ("twenty first" "21st"); a number before
// an ordinal word that cannot continue it is written with the word as spoken
// ("one second" "1 second").
std::optional<std::string> parse(std::string_view text);
// The value of a spoken ordinal alone ("one hundred and first" 101).
std::optional<Value> value(std::string_view text);
}  // namespace ordinal

namespace decimal {
std::optional<std::string> parse(std::string_view text);
// The point reading alone, on lower-case text ("three point one four" 3.14).
std::optional<std::string> parse_point_decimal(std::string_view text);
}  // namespace decimal

namespace punctuation { std::optional<std::string> parse(std::string_view text); }
namespace whitelist {
std::optional<std::string> parse(std::string_view text);
// As parse, for a span of a sentence: a phrase that writes a number
// ("seven eleven" "7-eleven") only where it is the whole span, so that the
// words around it can be asked whether they show it.
std::optional<std::string> parse_in_sentence(std::string_view span);
}  // namespace whitelist
namespace word { std::optional<std::string> parse(std::string_view text); }

namespace electronic {
// An address, the words before a spoken e-mail address kept as spoken ("email
// me at john at example dot com" "email me at john@example.com").
std::optional<std::string> parse(std::string_view text);
// As parse, but nothing when words come before a spoken e-mail address: a
// sentence reads those words with its other taggers.
std::optional<std::string> parse_address_first(std::string_view text);
// The written domain and, after a stop word or a word no domain holds, the
// rest of the words as spoken; possibly empty.
std::string parse_domain_part_with_case(std::string_view text);
}  // namespace electronic

namespace telephone {
std::optional<std::string> parse(std::string_view text);
std::optional<std::string> parse_phone_number(std::string_view text);
// A span of a sentence that is a telephone number and nothing else: number
// words said digit by digit or in pairs, "plus" before a number abroad
// ("five five five one two three four" "555-1234").
std::optional<std::string> parse_in_sentence(std::string_view span);
std::optional<std::string> parse_digit_sequence_with_double(std::string_view text);
std::optional<char> word_to_digit(std::string_view word);
bool is_teen_word(std::string_view word);
bool is_tens_word(std::string_view word);
bool has_scale_words(std::string_view text);
bool should_uppercase_abbrev(std::string_view word);
}  // namespace telephone

namespace money {
std::optional<std::string> parse(std::string_view text);
// A dollar count with the spoken shortcuts "five fifty" (550), "twelve hundred".
std::optional<Value> parse_money_number(std::string_view text);
// One digit per word ("five two" "52"); the empty text gives "".
std::optional<std::string> parse_decimal_digits(std::string_view text);
}  // namespace money

namespace measure {
std::optional<std::string> parse(std::string_view text);
// (written number, written unit) of lower-case, trimmed text.
std::optional<std::pair<std::string, std::string>> parse_number_and_unit(std::string_view text);
std::optional<std::string> get_unit_symbol(std::string_view text);
// The unit phrases in the order suffix matching tries them; a new list.
std::vector<std::pair<std::string, std::string>> get_unit_mappings();
}  // namespace measure

namespace date {
std::optional<std::string> parse(std::string_view text);
std::optional<Value> parse_year_number(std::string_view text);
std::optional<std::string> find_month(std::string_view word);
std::optional<std::string> parse_day_of_month(std::string_view words);
}  // namespace date

namespace time {
// A clock time, or one after a word that cues it, kept as spoken ("at ten
// thirty" "at 10:30", "from nine fifteen to ten thirty" "from 09:15 to
// 10:30"). An hour and its minutes alone ("ten thirty", "ten to five") read
// as a time for every hour.
std::optional<std::string> parse(std::string_view text);
// As parse for a span of a sentence, told the token after it (empty at the
// end): a bare hour and minutes is a time only after a cue word or before
// a word such as "tonight"; elsewhere it is as often a count. Nothing when
// the next word makes the number an amount or a measure ("two fifty
// dollars").
std::optional<std::string> parse_in_sentence(std::string_view span, std::string_view following);
std::string format_time(Value hour, Value minute, std::string_view meridiem, std::string_view zone);
}  // namespace time

}  // namespace textnorm::itn::en
