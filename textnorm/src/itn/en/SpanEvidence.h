#pragma once

// What the words around a span of a dictated English sentence say about the
// number in it. A reading that adds a meaning (one number for several said
// one after another, a code for digits, a year) takes it only where these
// say so; elsewhere the words stay as said.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace textnorm::itn::en::evidence {

// A word a number is said with: a digit, teen, tens or scale word, "oh",
// "point", an ordinal word. Lower case.
bool is_number_word(std::string_view lower);

// Whether the span of tokens [start, end) of `lower` (the sentence's tokens,
// lower case) begins or ends inside a run of number words said one after
// another ("twenty four seven", "one thirty"): a run is read whole or not
// at all, since any part of it written alone reads as a number nobody said.
bool cuts_number_run(std::span<const std::string> lower, std::size_t start, std::size_t end);

// Whether a word shortly before `start` names a number to dial or asks for
// one ("my number is", "call me at").
bool number_is_named(std::span<const std::string> lower, std::size_t start);

// Whether a word shortly before `start` names a code or a number ("flight",
// "room", "my number is"): a number after it may be said in groups ("flight
// one twenty five").
bool code_is_named(std::span<const std::string> lower, std::size_t start);

// Whether digits said one by one in [start, end) are one written string: a
// zero among them ("two oh one"), or a word before them that names a code
// ("the zip code is", "room", "pin", "my number is"). "five six" alone is
// two numbers.
bool digits_are_a_code(std::span<const std::string> lower, std::size_t start, std::size_t end);

// Whether the word before `start` says a year follows ("in", "since", "the
// summer of"). A number said in halves elsewhere is as often a time, a
// price or two numbers ("twelve fifteen", "twenty twenty vision").
bool year_is_cued(std::span<const std::string> lower, std::size_t start);

// Whether `lower` (the words of a span, lower case) has the shape only a
// year has: a century no clock shows (thirteen to nineteen) and the rest of
// the year in tens and units, a teen or "oh" and a digit ("nineteen eighty
// four", "eighteen twelve", "nineteen oh five"; "nineteen sixty" from the
// eighteen hundreds on), or "twenty" and a tens and a unit ("twenty twenty
// two"). "twelve fifteen" is as often a time, "twenty twenty" two numbers.
bool said_as_a_year(std::span<const std::string_view> lower);

}  // namespace textnorm::itn::en::evidence
