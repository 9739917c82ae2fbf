#pragma once

// What the words around a span of a dictated English sentence say about the
// number in it. A reading that adds a meaning (one number for several said
// one after another, a code for digits, a year) takes it only where these
// say so; elsewhere the words stay as said.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace textnorm::itn::en::evidence {

// A word a number is said with: a digit, teen, tens or scale word, "oh",
// "point", an ordinal word. Lower case.
bool is_number_word(std::string_view lower);

// The runs of number words said one after another in a sentence's tokens
// (lower case), found once for the whole sentence.
class NumberRuns {
 public:
  explicit NumberRuns(std::span<const std::string> lower);

  // Whether the span of tokens [start, end) begins or ends inside a run
  // ("twenty four seven", "one thirty"): a run is read whole or not at all,
  // since any part of it written alone reads as a number nobody said.
  bool cuts(std::size_t start, std::size_t end) const;

  // Whether the span [start, end) holds number words only, "and" and "a"
  // among them ("sixty seven thousand two hundred and eighty five").
  bool only_numbers(std::size_t start, std::size_t end) const;

 private:
  std::vector<bool> number_;      // a number word
  std::vector<bool> inRun_;       // a number word of a run ("oh" after a number, "and" inside one)
  std::vector<bool> endsNumber_;  // an ordinal, which ends its number
  std::vector<bool> goesOnInto_;  // a glued word that begins with a number word ("four-year-old")
  std::vector<bool> goesOnFrom_;  // a glued word that ends with a number word ("MiG-twenty")
  std::vector<bool> joiner_;      // "and" or "a"
};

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
// two numbers. Digits right before a lone letter and more number words
// ("zero x four zero") end no code.
bool digits_are_a_code(std::span<const std::string> lower, std::size_t start, std::size_t end);

// Whether the word before `start` says a year follows ("in", "since", "the
// summer of"). A number said in halves elsewhere is as often a time, a
// price or two numbers ("twelve fifteen", "twenty twenty vision"); and
// after a cue too where it counts the word after it
// (counts_the_noun_after).
bool year_is_cued(std::span<const std::string> lower, std::size_t start);

// Whether `lower` (the words of a span, lower case) has the shape a year
// plainly has: "nineteen" and a tens and a unit, a tens or "oh" and a digit
// ("nineteen eighty four", "nineteen sixty", "nineteen oh five"), or
// "twenty" and a tens and a unit ("twenty twenty two"). Other halves are as
// often a time, a chapter and verse or two numbers ("twelve fifteen",
// "Proverbs eighteen twelve", "eighteen twenty seven", "twenty twenty"),
// and are a year only after a word that says so.
bool said_as_a_year(std::span<const std::string_view> lower);

// Whether the word `lower` (lower case) is a plural noun as a count's noun
// shows: "people", "children", a word ending in a single "s" that is no
// verb, pronoun or adverb ("was", "its", "always") and no number word.
bool is_plural_noun(std::string_view lower);

// Whether `lower` is a word a number before it counts: a plural noun, a
// unit or a currency ("people", "percent", "dollars").
bool is_counted_word(std::string_view lower);

// Whether the number said in [start, end) of `lower`, not shaped as a year
// is plainly said, stands right before a word it counts ("a crowd of twenty
// thirty people", "by twenty thirty percent"): "of" or a preposition before
// it that would cue a year does not make it one; "year", a season or "of"
// after a word of time does ("the year twenty twenty people stayed home",
// "the class of twenty thirty").
bool counts_the_noun_after(std::span<const std::string> lower, std::size_t start, std::size_t end);

// Whether the words around a fixed phrase of number words in [start, end)
// of `lower` show the thing it names: a determiner before it ("the seven
// eleven"), or nothing else said. Elsewhere the same words are a time or
// numbers ("we met at seven eleven").
bool phrase_is_named(std::span<const std::string> lower, std::size_t start, std::size_t end);

// Whether `written`, digits written for words a year cue or a year's shape
// marks, can be a year: not past the present century.
bool is_year_of_halves(std::string_view written);

// Whether a capital "O" among the tokens [start, end) (as typed) is a
// zero: only among digits said one by one, two others at least, with no
// letter said alone beside them ("room two O five"). Elsewhere it is the
// letter ("H two O", "H two SO four").
bool letter_o_is_zero(std::span<const std::string> typed, std::size_t start, std::size_t end);

// Whether the span [start, end) of `lower` is a number of seconds said
// before its unit, not an ordinal: more than one word ending in "second",
// before a plural noun or after the other end of a range ("thirty second
// intervals", "twenty to thirty second").
bool second_is_a_unit(std::span<const std::string> lower, std::size_t start, std::size_t end);

// Whether `written` (a tagger's answer) holds digits and cardinal number
// words both, as "8 hundred": half of a number's words written. A scale
// word from "thousand" on after digits is how large numbers are written
// ("5 million"); an ordinal word is a unit ("1 second").
bool writes_half_a_number(std::string_view written);

}  // namespace textnorm::itn::en::evidence
