/*
 * Reads English spoken dates and writes them: quarters ("Q1 2020"), years with an era ("1984AD"),
 * decades ("1990s"), days with months ("January 5 2020") and years alone. parse lower-cases a copy
 * for matching but keeps the words as typed, so a month is written in the case it was said. It
 * tries each form in a fixed order and the first answer wins. Years after a quarter or a month,
 * and years alone, go through parse_year_number; days go through the ordinal reader.
 */
#include "textnorm/src/itn/en/Taggers.h"
#include "textnorm/src/text/TextEdits.h"
#include "textnorm/src/unicode/CaseMapping.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace textnorm::itn::en::date {

namespace {

using Words = std::span<const std::string_view>;

// Pairs a spoken word with the number it stands for; valueOf looks these up.
struct Named {
  std::string_view word;
  std::int64_t value;
};

constexpr std::array<std::string_view, 12> kMonths{"january", "february", "march",     "april",   "may",      "june",
                                                   "july",    "august",   "september", "october", "november", "december"};

struct Quarter {
  std::string_view prefix;
  std::string_view label;
};

// Each prefix ends in a space so the year follows as its own words: "first quarter of twenty
// twenty" gives "Q1 2020".
constexpr std::array<Quarter, 4> kQuarters{{
    {"first quarter of ", "Q1"},
    {"second quarter of ", "Q2"},
    {"third quarter of ", "Q3"},
    {"fourth quarter of ", "Q4"},
}};

struct Era {
  std::string_view ending;
  std::string_view written;
};

// Each ending starts with a space, so the era must be its own word or letters ("b c"). The era
// follows the year with no space: "forty four b c" gives "44BC".
constexpr std::array<Era, 4> kEras{{{" b c", "BC"}, {" bc", "BC"}, {" a d", "AD"}, {" ad", "AD"}}};

// A decade word alone gives "90s" for "nineties". After a century from kDecadeCenturies it gives
// "1990s" for "nineteen nineties".
constexpr std::array<Named, 8> kDecades{{
    {"twenties", 20}, {"thirties", 30},  {"forties", 40},  {"fifties", 50},
    {"sixties", 60},  {"seventies", 70}, {"eighties", 80}, {"nineties", 90},
}};

// Centuries spoken before a decade word ("nineteen nineties").
constexpr std::array<Named, 12> kDecadeCenturies{{
    {"ten", 10},      {"eleven", 11},    {"twelve", 12},    {"thirteen", 13},
    {"fourteen", 14}, {"fifteen", 15},   {"sixteen", 16},   {"seventeen", 17},
    {"eighteen", 18}, {"nineteen", 19},  {"twenty", 20},    {"twenty one", 21},
}};

// The first word of a year spoken in two halves, and its hundreds.
constexpr std::array<Named, 10> kYearCenturies{{
    {"eleven", 1100},   {"twelve", 1200},   {"thirteen", 1300}, {"fourteen", 1400}, {"fifteen", 1500},
    {"sixteen", 1600},  {"seventeen", 1700}, {"eighteen", 1800}, {"nineteen", 1900}, {"twenty", 2000},
}};

// These are the teens that can open a year said in two halves; yearAlone checks "twenty" beside
// them.
constexpr std::array<std::string_view, 9> kFirstWords{"eleven",  "twelve",    "thirteen", "fourteen", "fifteen",
                                                      "sixteen", "seventeen", "eighteen", "nineteen"};
constexpr std::array<std::string_view, 10> kTeenWords{"ten",     "eleven",  "twelve",    "thirteen", "fourteen",
                                                      "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
constexpr std::array<std::string_view, 8> kTensWords{"twenty", "thirty",  "forty",  "fifty",
                                                     "sixty",  "seventy", "eighty", "ninety"};
constexpr std::array<std::string_view, 9> kUnitWords{"one", "two",   "three", "four", "five",
                                                     "six", "seven", "eight", "nine"};

template <typename List>
bool isOneOf(const List& list, std::string_view word) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

template <std::size_t N>
std::optional<std::int64_t> valueOf(const std::array<Named, N>& list, std::string_view word) {
  for (const Named& named : list) {
    if (named.word == word) return named.value;
  }
  return std::nullopt;
}

std::string joined(Words words) { return edit::join(words, " "); }

std::string spaced(std::initializer_list<std::string_view> parts) {
  return edit::join(std::vector<std::string_view>(parts), " ");
}

// The first prefix the text starts with decides. If the year after it does not read, quarter gives
// nothing and parse moves on to era.
std::optional<std::string> quarter(std::string_view s) {
  for (const Quarter& q : kQuarters) {
    if (!s.starts_with(q.prefix)) continue;
    const std::optional<Value> year = parse_year_number(s.substr(q.prefix.size()));
    if (!year) return std::nullopt;
    return std::string(q.label) + " " + int128::toDecimal(*year);
  }
  return std::nullopt;
}

std::optional<std::string> era(std::string_view s) {
  for (const Era& e : kEras) {
    if (!s.ends_with(e.ending)) continue;
    const std::string_view p = s.substr(0, s.size() - e.ending.size());
    const std::vector<std::string_view> words = unicode::splitWhiteSpace(p);
    std::optional<Value> value;
    // A tens word and a unit word are one number ("forty four" 44), not a
    // century and a year ("nineteen eighty four" 1984).
    const bool oneNumber = words.size() == 2 && isOneOf(kTensWords, words[0]) && isOneOf(kUnitWords, words[1]);
    // The text is first read as century and rest: "nineteen eighty four a d" is 19 and 84, which
    // gives 1984AD. If either half is out of range, the whole text is read instead: in "five
    // hundred b c" the rest "hundred" is 100, so 500BC comes from the whole.
    if (words.size() >= 2 && !oneNumber) {
      const std::optional<Value> a = cardinal::words_to_number(words[0]);
      const std::optional<Value> b = cardinal::words_to_number(joined(Words(words).subspan(1)));
      if (a && b && *a >= 1 && *a <= 99 && *b <= 99) value = *a * 100 + *b;
    }
    if (!value) value = cardinal::words_to_number(p);
    if (!value) return std::nullopt;
    return int128::toDecimal(*value) + std::string(e.written);
  }
  return std::nullopt;
}

std::optional<std::string> decade(std::string_view s) {
  for (const Named& d : kDecades) {
    // Whatever stands before the decade word must be empty or a whole entry of kDecadeCenturies,
    // so "the nineties" reads as nothing.
    if (!s.ends_with(d.word)) continue;
    const std::string_view p = unicode::trim(s.substr(0, s.size() - d.word.size()));
    if (p.empty()) return std::to_string(d.value) + "s";
    if (const std::optional<std::int64_t> century = valueOf(kDecadeCenturies, p)) {
      return std::to_string(*century) + std::to_string(d.value) + "s";
    }
    return std::nullopt;
  }
  return std::nullopt;
}

// The written month: the first word of the text as typed that is the month.
std::string_view writtenMonth(Words typed, std::string_view month) {
  for (std::string_view word : typed) {
    if (unicode::toLowerFull(word) == month) return word;
  }
  return month;
}

// A month written before its day: as typed, with a capital where it was
// said in small letters ("the first of may" is May 1, no verb).
std::string monthBeforeDay(std::string_view typed) {
  std::string month(typed);
  // Only an ASCII lower-case first letter is raised; any other first character stays as it is.
  if (!month.empty() && month[0] >= 'a' && month[0] <= 'z') month[0] = static_cast<char>(month[0] - 'a' + 'A');
  return month;
}

// "the fifth of january twenty twenty": January 5 2020, the date the words
// name, every word of it read.
std::optional<std::string> dayOfMonthFirst(std::string_view s, Words typed) {
  // The month must be the first word after the first " of ", and every word after the month must
  // read as one year; otherwise this form gives nothing.
  if (!s.starts_with("the ")) return std::nullopt;
  const std::string_view rest = s.substr(4);
  const std::size_t of = rest.find(" of ");
  if (of == std::string_view::npos) return std::nullopt;
  const std::optional<std::string> day = parse_day_of_month(rest.substr(0, of));
  if (!day) return std::nullopt;
  const std::vector<std::string_view> monthPart = unicode::splitWhiteSpace(rest.substr(of + 4));
  if (monthPart.empty()) return std::nullopt;
  const std::optional<std::string> month = find_month(monthPart[0]);
  if (!month) return std::nullopt;
  const std::string written = monthBeforeDay(writtenMonth(typed, *month));
  if (monthPart.size() == 1) return spaced({written, *day});
  const std::optional<Value> year = parse_year_number(joined(Words(monthPart).subspan(1)));
  if (!year) return std::nullopt;
  return spaced({written, *day, int128::toDecimal(*year)});
}

// This runs before monthAndDay, so a month followed by words that read as a year is a month and
// year: "may nineteen ninety" gives "may 1990", with the month as typed and no capital added.
std::optional<std::string> monthAndYear(Words words, Words typed) {
  if (words.size() < 2 || !find_month(words[0])) return std::nullopt;
  const std::optional<Value> year = parse_year_number(joined(words.subspan(1)));
  if (!year) return std::nullopt;
  return spaced({typed[0], int128::toDecimal(*year)});
}

std::optional<std::string> monthAndDay(Words words, Words typed) {
  const std::size_t n = words.size();
  if (n < 2 || !find_month(words[0])) return std::nullopt;
  const std::string_view month = typed[0];
  // The day takes one to three words after the month, shortest first. A span wins when it ends the
  // text or when a readable year follows it.
  for (std::size_t i = 2; i <= std::min<std::size_t>(n, 4); ++i) {
    const std::optional<std::string> day = parse_day_of_month(joined(words.subspan(1, i - 1)));
    if (!day) continue;
    if (i == n) return spaced({month, *day});
    if (const std::optional<Value> year = parse_year_number(joined(words.subspan(i)))) {
      return spaced({month, *day, int128::toDecimal(*year)});
    }
  }
  // Failing an ordinal, the single word after the month may be a cardinal day from 1 to 31: "march
  // five twenty twenty" gives "march 5 2020".
  const std::optional<Value> d = cardinal::words_to_number(words[1]);
  if (!d || *d < 1 || *d > 31) return std::nullopt;
  if (n == 2) return spaced({month, int128::toDecimal(*d)});
  const std::optional<Value> year = parse_year_number(joined(words.subspan(2)));
  if (!year) return std::nullopt;
  return spaced({month, int128::toDecimal(*d), int128::toDecimal(*year)});
}

std::optional<std::string> yearAlone(std::string_view s, Words words) {
  const auto year = [&]() -> std::optional<std::string> {
    const std::optional<Value> y = parse_year_number(s);
    if (!y) return std::nullopt;
    return int128::toDecimal(*y);
  };
  // Only year shapes are read alone, so a lone "five hundred" is no date. The shapes are text
  // opening with "one thousand" or "two thousand"; two words, a teen half with a teen or tens half
  // ("nineteen ninety") or "twenty" with a teen ("twenty twelve"); or three words or more opening
  // with such a first half or "twenty".
  if (s.size() >= 12 && (s.starts_with("two thousand") || s.starts_with("one thousand"))) return year();
  if (words.size() == 2) {
    const bool halves = isOneOf(kFirstWords, words[0]) &&
                        (isOneOf(kTeenWords, words[1]) || isOneOf(kTensWords, words[1]));
    const bool twentyTeen = words[0] == "twenty" && isOneOf(kTeenWords, words[1]);
    if (halves || twentyTeen) return year();
    return std::nullopt;
  }
  if (words.size() >= 3 && (isOneOf(kFirstWords, words[0]) || words[0] == "twenty")) return year();
  return std::nullopt;
}

}  // namespace

std::optional<std::string> find_month(std::string_view word) {
  if (!isOneOf(kMonths, word)) return std::nullopt;
  return std::string(word);
}

std::optional<std::string> parse_day_of_month(std::string_view words) {
  const std::optional<Value> day = ordinal::value(words);
  if (!day) return std::nullopt;
  return int128::toDecimal(*day);
}

std::optional<Value> parse_year_number(std::string_view text) {
  const std::vector<std::string_view> words = unicode::splitWhiteSpace(text);
  if (words.empty()) return std::nullopt;
  // This adds a rest read as a number, after stripPrefixes removes a leading "and ": "two thousand
  // and five" gives 2005 and "two thousand" alone gives 2000.
  if (text.size() >= 12 && text.starts_with("two thousand")) {
    std::string_view rest = unicode::trim(text.substr(12));
    rest = unicode::trim(edit::stripPrefixes(rest, "and "));
    if (rest.empty()) return 2000;
    const std::optional<Value> v = cardinal::words_to_number(rest);
    if (!v) return std::nullopt;
    return int128::add(2000, *v);
  }
  if (text.size() >= 12 && text.starts_with("one thousand")) {
    const std::string_view rest = unicode::trim(text.substr(12));
    if (rest.empty()) return 1000;
    const std::optional<Value> v = cardinal::words_to_number(rest);
    if (!v) return std::nullopt;
    return int128::add(1000, *v);
  }
  if (words.size() >= 2) {
    // A century half is followed by a rest below 100: "nineteen eighty four" is 1900 + 84, and
    // "twenty twenty" is 2020.
    if (const std::optional<std::int64_t> century = valueOf(kYearCenturies, words[0])) {
      const std::string rest = joined(Words(words).subspan(1));
      // "nineteen oh five": the "oh" only says the tens are zero.
      const std::size_t oh = rest.starts_with("oh ") ? 3 : rest.starts_with("o ") ? 2 : 0;
      // "nineteen oh five" reads "five" after the "oh" and gives 1905. After an "oh" the rest is
      // not held below 100.
      if (oh > 0) {
        const std::optional<Value> v = cardinal::words_to_number(std::string_view(rest).substr(oh));
        if (!v) return std::nullopt;
        return int128::add(*century, *v);
      }
      if (const std::optional<Value> v = cardinal::words_to_number(rest); v && *v < 100) return *century + *v;
    }
  }
  // Anything else must read whole as a value from 100 to 9999: "five hundred" gives 500 and
  // "seventeen" gives nothing.
  const std::optional<Value> v = cardinal::words_to_number(text);
  if (v && *v >= 100 && *v <= 9999) return v;
  return std::nullopt;
}

std::optional<std::string> parse(std::string_view text) {
  const std::string_view t = unicode::trim(text);
  const std::string lower = unicode::toLowerFull(t);
  const std::string_view s = lower;
  const std::vector<std::string_view> words = unicode::splitWhiteSpace(s);
  const std::vector<std::string_view> typed = unicode::splitWhiteSpace(t);
  // `words` is matched while `typed` keeps the case of what was said for the month. Forms are
  // tried in this order and the first answer wins.
  if (std::optional<std::string> answer = quarter(s)) return answer;
  if (std::optional<std::string> answer = era(s)) return answer;
  if (std::optional<std::string> answer = decade(s)) return answer;
  if (std::optional<std::string> answer = dayOfMonthFirst(s, typed)) return answer;
  if (std::optional<std::string> answer = monthAndYear(words, typed)) return answer;
  if (std::optional<std::string> answer = monthAndDay(words, typed)) return answer;
  return yearAlone(s, words);
}

}  // namespace textnorm::itn::en::date
