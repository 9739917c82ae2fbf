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
// "is", "was", a colon or a comma ("My number is", "Phone:", "her phone,");
// or nothing.
Cue cue_before(std::span<const std::string_view> preceding);
}  // namespace telephone

namespace time {
// Whether the tokens before a time (`preceding`, in order, the last one next
// to it) are a date, a month and its day or a written date ("Jun 1",
// "2001/05/31"), which makes a time with seconds a time of day.
bool follows_a_date(std::span<const std::string_view> preceding);
}  // namespace time

namespace roman {
// The successor's reading of such a span ("Henry the fifth") where the
// tokens around it show one (`preceding`, in order, the last one next to
// the span; `following`, the first one next to it): a regnal title before
// it ("King Olaf V"), the realm or the epithet after it ("John I of
// Portugal", "Peter I the Great"), a reign before it ("the reign of
// Elizabeth I"), or a V or X after a name rulers were numbered under that
// far ("Henry V", "Charles X") that no capitalised word follows. Else
// nothing: the pronoun ("Sarah I sent it", "King Olaf I think so") or the
// letter ("Malcolm X", "George V Smith").
std::optional<std::string> successor_in_context(std::string_view span, std::span<const std::string_view> preceding,
                                                std::span<const std::string_view> following);
// The successor's reading of a name and a numeral of several letters ("Queen
// Ranavalona II") after a regnal title (the last of `preceding`), which
// shows a ruler whatever the name; else nothing.
std::optional<std::string> successor_after_title(std::string_view span, std::span<const std::string_view> preceding);
}  // namespace roman

namespace measure {
// Whether `span` ends in a unit symbol that is also an English word ("in")
// which stays that word, as the tokens around it show (`preceding`, in
// order, the last one next to the span; `following`, the first one next
// to it; each empty at an end of the text). It is the unit only on
// evidence: the end of the text or a mark after it ("5 in."), another
// dimension ("12 in x 8 in"), a word that shows a size ("a 15 in screen",
// "5 in wide", "2 in of rain"), a length in feet before it ("6 ft 4 in") or
// a word before the count that measures a size ("It rained 2 in"). Else it
// is the preposition ("5 in favor", "2 in overtime", "5 in 2020").
bool unit_is_ordinary_word(std::span<const std::string_view> preceding, std::string_view span,
                           std::span<const std::string_view> following);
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
// Whether "St." or "St" (`span`) is a street's type, as the tokens around
// it show (`preceding`, in order, the last one next to it; `following`,
// the first one next to it): it follows a street's capitalised name and no
// capitalised name follows it ("on Main St.", "Main St. is closed", "at
// 221B Baker St."). Before a name it is that saint's ("Mount St. Helens",
// "to St. Louis"), and so it stays where nothing decides.
bool abbreviates_street(std::string_view span, std::span<const std::string_view> preceding,
                        std::span<const std::string_view> following);
}  // namespace whitelist

}  // namespace textnorm::tn::en
