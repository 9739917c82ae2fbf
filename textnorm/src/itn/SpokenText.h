#pragma once

// Small text helpers the German and Spanish spoken-to-written taggers share:
// every tagger lower-cases and trims its input first, cuts words off either
// end and writes values as plain or zero-padded decimal digits.

#include "textnorm/src/text/Int128Text.h"

#include <string>
#include <string_view>

namespace textnorm::itn {

// Full Unicode lower-casing, then Unicode white space trimmed off both ends.
std::string lowerTrimmed(std::string_view text);

// `text` without the `suffix` it ends with, trimmed; the caller has checked
// that it ends with it.
std::string_view trimmedBefore(std::string_view text, std::string_view suffix);

// True when a count may stay in digits before the scale word said after it
// ("5 millionen", "3000 millones"): a count below a million, which holds no
// scale of its own ("drei milliarden vier" before "millionen" is no number
// of millions, and "3000000004 millionen" a value nobody said).
bool takesScaleWord(int128::Value count);

// The value as decimal digits padded with leading zeros to two at least.
std::string twoDigits(int128::Value value);

}  // namespace textnorm::itn
