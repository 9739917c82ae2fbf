#pragma once

// Written numbers read back: a number the spoken-to-written route writes in
// digits must, read aloud again by the language's own written-to-spoken
// readers, give back the words it replaced. This is what keeps numbers said
// one after another apart ("veinte treinta" is no 50) and a number from
// being written half in digits (一一点5): a digit run whose readings are not
// among the words it stands for, or that leaves a number word of its span
// or right beside it as said, is no reading of what was said.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace textnorm::itn {

// How one language says its written numbers and compares the words.
struct SpokenForms {
  // Every spoken form the language's readers give for one written number:
  // `run` is the digits with their inner marks ("3,5", "14:30", "1,000"),
  // `token` the written word around it ("21.º", "3€", "1er").
  std::vector<std::string> (*readings)(std::string_view run, std::string_view token);
  // The text cut into the units words are compared by (words, or
  // characters where words are not spaced), each folded so that the
  // spellings of one number compare equal ("veinte y cuatro" and
  // "veinticuatro", "soixante-dix" and "soixante dix", 两 and 二).
  std::vector<std::string> (*units)(std::string_view text);
  // A unit that is a number word (or numeral) in its own right; scale
  // words a written number keeps after its digits ("2 millones") are not.
  bool (*isNumeral)(std::string_view unit);
  // A scale word of a million or more ("millionen", "billones",
  // "milliards"), which a written number may keep after its digits. Only a
  // count below a million takes one: digits that hold a scale of their own
  // before it ("3000000004 millionen" for "drei milliarden vier millionen")
  // are half a number, a value nobody said. nullptr where no scale word is
  // kept after digits.
  bool (*isScale)(std::string_view unit) = nullptr;
  // Units that join a number to what follows it as one number (the decimal
  // point 点): a numeral beyond such a unit continues the number.
  std::vector<std::string_view> joiners = {};
  // Words that give a clock time's minutes and may move its hour ("halb
  // drei" 02:30, "las tres menos cuarto" 02:45): with one of them said, a
  // time reads back when its hour, or the hour after it, was said.
  std::vector<std::string_view> clockWords = {};
  // True where words are not spaced, so that a space between numerals
  // parts two numbers (二十 三十).
  bool spaceParts = false;
  // True where a space groups the thousands of a written number ("1 000").
  bool spaceGroups = false;
  // The names of the parts a fraction's denominator is said with where they
  // are no count word with an ending (2 "medio", 3 "drittel"); the others
  // are said as the count with an ending ("hundertstel", "onceavos").
  std::vector<std::pair<std::int64_t, std::string_view>> partNames = {};
  // Where set, the numbers a run of several is said as one by one, each
  // with every reading it may take (its marks decide what they are: "2.5" a
  // count and its decimals, "24.12.1990" a day, a month and a year), in
  // place of the run cut at each mark and its pieces read alone. Clock words
  // are then not asked: the readings say all a run may be.
  std::vector<std::vector<std::string>> (*pieceReadings)(std::string_view run, std::string_view token) = nullptr;
};

// True when every digit run of `written`, in order, reads back to units of
// `spoken` and no number word of `spoken` is left beside or between them.
// A written text without digits passes.
bool readsBack(std::string_view spoken, std::string_view written, const SpokenForms& forms);

// For a route that rewrites a whole text: `written` with each digit run
// that does not read back to the part of `spoken` it replaced put back as
// said. Where the two texts cannot be lined up around the runs, every run
// must read back within the whole of `spoken`, as a whole number (no
// numeral of it left as said beside its digits, in either text), else
// `spoken` is the answer.
std::string keepWhatReadsBack(std::string_view spoken, std::string_view written, const SpokenForms& forms);

// The digit runs of a text in order: digits (ASCII or Devanagari) with
// single inner marks between them; with `spaceGroups`, a space before three
// digits too ("1 000").
std::vector<std::string_view> digitRuns(std::string_view text, bool spaceGroups = false);

// True for digits grouped by commas the Indian way: the last three digits,
// then pairs ("12,34,567", "1,00,000").
bool groupsTheIndianWay(std::string_view run);

// The value of a run of digits alone, or of digits grouped by threes with
// commas ("1,000") or the Indian way; nothing for any other run and beyond
// 18 digits.
std::optional<std::int64_t> plainValue(std::string_view run);
// The run's digits in ASCII (Devanagari digits as their ASCII twins).
std::string asciiDigits(std::string_view run);
// The text with its Devanagari digits as their ASCII twins, all else kept.
std::string withAsciiDigits(std::string_view text);

// A language's written-to-spoken readers, as the read-back asks them.
using Reader = std::optional<std::string> (*)(std::string_view written);
struct Readers {
  std::string (*count)(std::int64_t value);        // the number's words
  std::string (*digits)(std::string_view digits);  // digit by digit
  std::string (*year)(std::uint32_t year);         // nullptr: said as a count
  // The word a year from 1100 to 1999 may be said in hundreds with
  // ("neunzehnhundertneunzig", "dix-neuf cent quatre-vingt-dix"); "" for none.
  std::string_view hundred;
  std::vector<Reader> ofRun;    // asked with the run alone (decimals, times)
  std::vector<Reader> ofToken;  // asked with the written word (ordinals)
};

// Every reading `readers` give for a run and its written word.
std::vector<std::string> readingsWith(const Readers& readers, std::string_view run, std::string_view token);

// The units of the readings of one and two of each scale from a million to
// a trillion (10^18) that are no number word below it: the scale words,
// singular and plural.
std::unordered_set<std::string> scaleUnits(const Readers& readers,
                                           std::vector<std::string> (*units)(std::string_view),
                                           bool (*isNumeral)(std::string_view));

// The units of the readings of 0 to 1000, less the words that only join
// numbers ("y", "et", "und"): what a number word is in that language.
std::unordered_set<std::string> numeralUnits(const Readers& readers,
                                             std::vector<std::string> (*units)(std::string_view),
                                             std::initializer_list<std::string_view> joiningWords);

}  // namespace textnorm::itn
