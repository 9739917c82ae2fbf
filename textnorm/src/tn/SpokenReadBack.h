#pragma once

// Spoken numbers read back: an answer of the written-to-spoken code route
// must say every number of the text it replaces with the value the number
// has as written (WrittenNumbers.h), and every digit of a series or a code.
// "1.5 Millionen" said "fuenfzehn Millionen" or "12.500" said "doce coma
// cinco cero cero" is no reading of what was written. The route answers in
// ASCII German, Spanish and French, Hindi in Latin letters, romaji and
// pinyin, which the spoken-to-written route does not read; the answers are
// compared with the route's own words for each value instead, by the
// spoken-to-written read-back's matcher (itn/ReadBack.h).

#include "textnorm/src/itn/ReadBack.h"
#include "textnorm/src/itn/ReadingMemo.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace textnorm::tn {

// The code route's own words for numbers in one language.
struct RouteWords {
  std::string (*count)(std::int64_t value);
  std::string (*digits)(std::string_view digits);  // digit by digit
  std::string (*year)(std::uint32_t year);         // nullptr: a year is said as a count
  // The word a year from 1100 to 1999 may be said in hundreds with; "" for none.
  std::string_view hundred;
  // The ordinal of a written ordinal ("3.", "1er", "3.º"), nothing for any
  // other text; and the ending that makes digits one for it to read.
  std::optional<std::string> (*ordinal)(std::string_view written);
  std::string_view ordinalEnding;
  // The route's clock time of an hour (0 to 23) and its minutes.
  std::string (*clock)(std::uint32_t hour, std::uint32_t minute);
  // The route's other words for a value, where it has any beside its count
  // (Japanese days of the month, hours and minutes: "itsuka", "ku ji",
  // "san juppun"); nullptr for none.
  void (*moreReadings)(std::int64_t value, std::vector<std::string>& out);
  // The month names a date may say for its month; empty where a month is
  // said as its number.
  std::array<std::string_view, 12> months;
  // As itn::SpokenForms::units, on the route's spelling.
  std::vector<std::string> (*units)(std::string_view text);
  // Words that join the parts of one number ("und", "y", "et"), which alone
  // are no number word.
  std::vector<std::string_view> joiningWords;
  // The names of a currency's hundredth part ("cent", "centimos"): an
  // amount below one is said as its cents alone ("0,85 €" "fuenfundachtzig
  // cent").
  std::vector<std::string_view> minorUnits = {};
};

// The readings of a run that is one count (whole-run readings), and of the
// numbers of any other run one by one. The plain readings are the count and
// its digits alone: most answers say their numbers so, and are checked
// without asking the readers of years, ordinals and times.
std::vector<std::string> plainReadings(const RouteWords& words, std::string_view run, std::string_view token);
std::vector<std::string> countReadings(const RouteWords& words, std::string_view run, std::string_view token);
std::vector<std::vector<std::string>> pieceReadings(const RouteWords& words, std::string_view run,
                                                    std::string_view token);
// The units of the counts 0 to 1000, less the joining words: what a number
// word is on the route's spelling. Looked up without copying a unit.
struct NumeralHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using NumeralSet = std::unordered_set<std::string, NumeralHash, std::equal_to<>>;
NumeralSet numeralUnitsOf(const RouteWords& words);

// `words` with each month said as its number and a counter word ("juu ni
// gatsu", "wu yue") joined into one unit, which is no number word: the
// month of a date written with its name ("march 5") comes back so.
std::vector<std::string> joinCountedMonths(std::vector<std::string> words, std::string_view counter,
                                           std::string (*count)(std::int64_t value));

// The read-back forms of one language's code route; `words` gives its
// words and is asked once.
// A route's forms: the plain ones first, the full ones where those fail.
struct RouteForms {
  const RouteWords& words;
  const itn::SpokenForms& plain;
  const itn::SpokenForms& full;
};

template <const RouteWords& (*words)()>
struct RouteReadBack {
  static std::vector<std::string> plain(std::string_view run, std::string_view token) {
    return plainReadings(words(), run, token);
  }
  static std::vector<std::string> readings(std::string_view run, std::string_view token) {
    return countReadings(words(), run, token);
  }
  static std::vector<std::vector<std::string>> pieces(std::string_view run, std::string_view token) {
    return pieceReadings(words(), run, token);
  }
  // The units of the readings and answers, kept: the same few numbers'
  // words are compared again and again.
  static std::vector<std::string> units(std::string_view text) {
    static itn::ReadingMemo<std::vector<std::string>> memo(kKept);
    if (text.size() > kLongestKept) return words().units(text);
    return memo.get(text, words().units);
  }
  static bool isNumeral(std::string_view unit) {
    static const NumeralSet kNumerals = numeralUnitsOf(words());
    return kNumerals.contains(unit);
  }
  static const RouteForms& forms() {
    static const itn::SpokenForms kPlain{
        .readings = plain, .units = units, .isNumeral = isNumeral, .spaceGroups = true, .pieceReadings = pieces};
    static const itn::SpokenForms kFull{
        .readings = readings, .units = units, .isNumeral = isNumeral, .spaceGroups = true, .pieceReadings = pieces};
    static const RouteForms kForms{words(), kPlain, kFull};
    return kForms;
  }
  static constexpr std::size_t kKept = 4096;
  static constexpr std::size_t kLongestKept = 256;
};

// True when `spoken`, an answer for the written `span`, says each number of
// the span, in order, by one of the readings of its value, leaves no other
// number word in it, and puts no point, comma, colon or slash between two
// words where the span had none. A span without digits passes, and so does
// a span of one number of plain digits whose answer says its count or its
// digits as whole words: such a number has no other value to be read as,
// and most answers are of this kind.
bool saysNumbersOf(std::string_view span, std::string_view spoken, const RouteForms& forms);

// Each language's words and forms.
namespace de {
const RouteWords& route_words();
const RouteForms& read_back_forms();
}  // namespace de
namespace es {
const RouteWords& route_words();
const RouteForms& read_back_forms();
}  // namespace es
namespace fr {
const RouteWords& route_words();
const RouteForms& read_back_forms();
}  // namespace fr
namespace hi {
const RouteWords& route_words();
const RouteForms& read_back_forms();
}  // namespace hi
namespace ja {
const RouteWords& route_words();
const RouteForms& read_back_forms();
}  // namespace ja
namespace zh {
const RouteWords& route_words();
const RouteForms& read_back_forms();
}  // namespace zh

}  // namespace textnorm::tn
