#pragma once

// English readings decided by the tokens around a span of a sentence: the
// sentence driver tells each rule the texts of a few tokens before the span
// (in order, the last one next to it) and after it (the first one next to
// it).

#include "textnorm/src/tn/en/Taggers.h"

#include <span>
#include <string_view>

namespace textnorm::tn::en {

namespace telephone {
// What the tokens before a number (`preceding`, in order, the last one
// next to it) ask for: a number to call after a calling word ("Call",
// "dial", "Tel"), maybe with a few words and "at" or "on" after it ("call
// us now on", "reach the office at"); the number a word names before
// "is", "was" or a colon ("My number is", "Phone:"); or nothing.
Cue cue_before(std::span<const std::string_view> preceding);
}  // namespace telephone

namespace measure {
// Whether a measure describes the noun after it, as the tokens around it
// show (`preceding`, in order, the last one next to the measure;
// `following`, the first one next to it): an article or a determiner of
// one thing stands before the count ("a", "the", "each", "my"; or before
// the first of the measures joined by "x" or "by" or said one after the
// other), and a word that can be the noun or stand before it follows ("a
// 15 in screen", "a 6 ft tall man", "a 12 in x 8 in frame", "a 6 ft 4 in
// striker"), not a word that shows the measure counted ("the 5 km of
// road", "the 2 kg were heavy", "a 5 km or more").
bool describes_following_noun(std::span<const std::string_view> preceding, std::span<const std::string_view> following);
// Whether `token` is an "x" between two measures ("12 in x 8 in"), said
// "by" as dimensions are.
bool joins_dimensions(std::span<const std::string_view> preceding, std::string_view token,
                      std::span<const std::string_view> following);
}  // namespace measure

namespace whitelist {
// Whether the abbreviation `span` is the word it is spelled like and a full
// stop, as the tokens next to it show (`preceding`, the token before it;
// `following`, the token after it): "in." is inches only after a number
// ("5 in."), "No." is "number" only before one ("No. 5"); "Come in." and
// "He said No." keep their words.
bool abbreviation_is_ordinary_word(std::string_view span, std::string_view preceding, std::string_view following);
// Whether "St." or "St" (`span`) is a street's type, as the tokens before it
// show (`preceding`, in order, the last one next to it): it follows a
// capitalised name after a word in small letters ("on Main St.", "to Elm
// St, then"). Before a saint's name it follows no such name ("to St.
// Louis") and stays the saint.
bool abbreviates_street(std::string_view span, std::span<const std::string_view> preceding);
}  // namespace whitelist

}  // namespace textnorm::tn::en
