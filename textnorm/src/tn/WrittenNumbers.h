#pragma once

// What the digits of a written number stand for, by the marks between them.
// A point, comma or space groups thousands only before groups of exactly
// three digits ("12.500", "1 000"); otherwise one point or comma between
// digits is a decimal ("2.5", "0,5"), several make a series whose every
// number counts (a version "3.2.1", a date "12.05.1990"), a colon joins two
// numbers (a time or a score), a slash numbers of a date or a fraction, and
// a hyphen the groups of a code or a telephone number. Both routes of every
// language check their readings against these values, and the read-back
// tests take their reference from them.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace textnorm::tn {

enum class WrittenKind {
  count,    // digits, grouped by threes or not
  decimal,  // a count and its decimals
  colon,    // two numbers of a time, a score or a ratio
  series,   // numbers between points or commas: a version, a date
  slashed,  // numbers between slashes: a date, a fraction
  joined,   // digit groups between hyphens or other marks: a code, a range
};

struct WrittenNumber {
  WrittenKind kind;
  // The numbers in order, as written: for a count the whole run with its
  // grouping marks, for a decimal its whole part (which may be grouped) and
  // its decimal digits, else the digits between the marks.
  std::vector<std::string_view> pieces;
};

// `run` is one digit run as itn::digitRuns gives it (a leading minus is
// left out); pieces point into it.
WrittenNumber readWritten(std::string_view run);

// A value a written text holds, for comparing two texts' numbers: `digits`
// without marks; `exact` where every digit counts as written (decimals,
// minutes, the groups of a code: "05" is not "5"), else compared as a value;
// `joined` where it goes on the number before it (the decimals of "2.5",
// the minutes of "8:30", the month and year of a date), so that "30,3" is
// not "30, 3".
struct WrittenValue {
  std::string digits;
  bool exact = false;
  bool joined = false;
  bool operator==(const WrittenValue& other) const;
};

// The values of a text's numbers in order. A month named in `months` (a
// name, or its first three letters or more before a full stop, compared as
// itn::foldedWords spells it: "März" as "maerz") counts as its number, and
// with the number after it, joined to the one before ("12. Mai 1990" is
// "12.05.1990"); so do numbers with a counter of the clock or the calendar
// between them ("6時2分", "1989年9月15日", "8 h 15"). Two zero decimals are
// left out ("5,00 €" is "5 €").
std::vector<WrittenValue> writtenValues(std::string_view text, std::span<const std::string_view> months = {});

// True when a point, comma, colon or slash stands right between two letters
// (of any script): "zwei.neunzehn", "二:一", "五十五,二". A reading must say
// such a mark.
bool markBetweenWords(std::string_view text);

}  // namespace textnorm::tn
