#pragma once

// The check every written number of English spoken-to-written conversion
// passes: the written form, read aloud by the written-to-spoken readers of
// its class, must give back the words it replaced, in one of the ways a
// speaker says that form ("one hundred five", "one hundred and five" and "a
// hundred and five" are all 105; "oh" is "zero"; 10:30 is "ten thirty" or
// "half past ten"). A reading that fails the check wrote a value nobody
// said ("twenty four seven" as 2047, "one thirty" as the count 130).

#include <cstdint>
#include <string_view>

namespace textnorm::itn::en::read_back {

// The class a written form was tagged as; it decides how its numbers may be
// said. Numbers in halves ("nineteen eighty four", "twenty twenty") are
// years, or groups in the digit-group reading; a count is never said so.
enum class Kind : std::uint8_t {
  cardinal,
  digitGroups,
  year,
  ordinal,
  decimal,
  money,
  measure,
  date,
  time,
  telephone,
  electronic,
  // A fixed phrase or a custom rule ("LGA 1150", "24/7", "7-eleven"): its
  // numbers said whole, in groups or one by one, those joined by a slash or
  // a hyphen one after the other.
  phrase,
};

// Whether `written` (an answer of a tagger of `kind`) read aloud gives back
// `spoken`. An answer without an ASCII digit passes: it writes no number.
bool reads_back(std::string_view spoken, std::string_view written, Kind kind);

}  // namespace textnorm::itn::en::read_back
