#include "textnorm/src/itn/en/SpanEvidence.h"

#include "textnorm/src/itn/en/Taggers.h"
#include "textnorm/src/unicode/CaseMapping.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <functional>

namespace textnorm::itn::en::evidence {

namespace {

// Nouns that name a code read digit by digit; they stand at most three
// words before the digits ("the zip code is", "room", "my pin is").
constexpr std::array<std::string_view, 27> kCodeNouns{
    "code",   "zip",      "pin",     "room",    "extension", "ext",   "id",       "account", "flight",
    "gate",   "platform", "suite",   "unit",    "serial",    "ticket", "passcode", "password", "order",
    "model",  "channel",  "route",   "apartment", "seat",    "row",   "track",    "bus",     "reference"};
// Words that name a number to dial or ask for one ("my number is", "call
// me at"); a code as well.
constexpr std::array<std::string_view, 9> kNumberWords{"call",   "dial",   "phone",  "text",   "fax",
                                                       "number", "mobile", "cell",   "contact"};
constexpr std::size_t kCodeNounReach = 3;

template <std::size_t N>
bool namedWithin(const std::array<std::string_view, N>& names, std::span<const std::string> lower, std::size_t start) {
  for (std::size_t back = 1; back <= kCodeNounReach && back <= start && back <= lower.size(); ++back) {
    if (std::find(names.begin(), names.end(), lower[start - back]) != names.end()) return true;
  }
  return false;
}

// Words a year follows: prepositions of time, seasons, "year", "born".
constexpr std::array<std::string_view, 22> kYearCues{
    "in",     "between",     "since",  "of",     "year",   "until",  "till",   "by",   "from",  "during", "before", "after",
    "circa",  "early",  "late",   "mid",    "spring", "summer", "autumn", "fall", "winter", "born"};

// Words before "of" that name a year in the number after it whatever
// follows ("the class of twenty thirty", "the summer of"); after any other
// "of" a number before a word it counts is a count ("a crowd of twenty
// thirty people").
constexpr std::array<std::string_view, 27> kTimesBeforeOf{
    "year",    "class",    "summer",  "spring",   "autumn",  "fall",     "winter", "end",   "beginning",
    "start",   "middle",   "half",    "quarter",  "january", "february", "march",  "april", "may",
    "june",    "july",     "august",  "september", "october", "november", "december", "season", "vintage"};

constexpr std::array<std::string_view, 5> kSeasons{"spring", "summer", "autumn", "fall", "winter"};

// Words ending in "s" that are no plural noun.
constexpr std::array<std::string_view, 24> kNotPlurals{
    "was",   "is",      "has",    "does",    "this",     "his",     "its",        "hers",
    "ours",  "yours",   "theirs", "us",      "as",       "thus",    "plus",       "less",
    "unless", "always", "perhaps", "across", "besides", "towards", "afterwards", "whereas"};

// Plural nouns that do not end in "s".
constexpr std::array<std::string_view, 9> kPluralsWithoutS{"people", "men",   "women", "children", "feet",
                                                             "teeth",  "mice",  "geese", "police"};

// Determiners that name a thing by a fixed phrase of number words ("the
// seven eleven", "a seven eleven", "our seven eleven").
constexpr std::array<std::string_view, 14> kNamingDeterminers{"a",  "an",  "the",  "this", "that",  "every", "each",
                                                              "my", "our", "your", "his",  "her",   "their", "nearest"};

// The last year said in halves a year can be: the present century's. A
// later value ("eighty seven eighty eight" as 8788) is two numbers.
constexpr std::string_view kLastYearOfHalves = "2099";

// What joins the two ends of a span of years.
constexpr std::array<std::string_view, 4> kSpanEnds{"to", "and", "through", "till"};

template <std::size_t N>
bool isOneOf(const std::array<std::string_view, N>& list, std::string_view word) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

bool isZeroWord(std::string_view w) { return w == "oh" || w == "o" || w == "zero"; }

}  // namespace

bool is_number_word(std::string_view lower) {
  if (lower.empty()) return false;
  if (lower == "point" || lower == "oh" || lower == "o") return true;
  if (lower == "a" || lower == "and") return false;
  if (lower == "halves" || lower == "quarters") return true;
  // The parts of a fraction ("two thirds"); "seconds" are a unit.
  if (lower.ends_with("s")) {
    const std::optional<Value> part = ordinal::value(lower.substr(0, lower.size() - 1));
    if (part && *part >= 3) return true;
  }
  return cardinal::words_to_number(lower).has_value() || ordinal::value(lower).has_value();
}

namespace {

// The piece of a word glued with a hyphen or a slash next to the span:
// "twenty" of "MiG-twenty" before it, "four" of "four-year-old" after it.
constexpr std::string_view kGlue = "-/";

std::string_view lastPiece(std::string_view word) {
  const std::size_t mark = word.find_last_of(kGlue);
  return mark == std::string_view::npos ? word : word.substr(mark + 1);
}
std::string_view firstPiece(std::string_view word) { return word.substr(0, word.find_first_of(kGlue)); }

bool glued(std::string_view word) { return word.find_first_of(kGlue) != std::string_view::npos; }

}  // namespace

NumberRuns::NumberRuns(std::span<const std::string> lower)
    : number_(lower.size()), inRun_(lower.size()), endsNumber_(lower.size()), goesOnInto_(lower.size()),
      goesOnFrom_(lower.size()), joiner_(lower.size()) {
  const std::size_t n = lower.size();
  for (std::size_t i = 0; i < n; ++i) {
    number_[i] = is_number_word(lower[i]);
    // An ordinal ends the number it closes ("twenty first"); a number after
    // it is another ("the first five").
    endsNumber_[i] = number_[i] && ordinal::value(lower[i]).has_value();
    goesOnInto_[i] = glued(lower[i]) && is_number_word(firstPiece(lower[i]));
    goesOnFrom_[i] = glued(lower[i]) && is_number_word(lastPiece(lower[i]));
    joiner_[i] = lower[i] == "and" || lower[i] == "a";
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (lower[i] == "and") {
      // "and" inside one number: after "hundred" or a scale word, before a
      // number word ("two hundred and eighty five").
      inRun_[i] = i > 0 && i + 1 < n && cardinal::is_scale_word(lower[i - 1]) && number_[i + 1];
    } else if (lower[i] == "dot") {
      // "one two dot zero six": digits around a dot are one string, a
      // version or an address, written whole or not at all.
      inRun_[i] = i > 0 && i + 1 < n && number_[i - 1] && number_[i + 1];
    } else if (lower[i] == "oh" || lower[i] == "o") {
      // "oh" only after a number ("nine oh two"); before one it is the
      // exclamation ("oh two things").
      inRun_[i] = i > 0 && number_[i - 1];
    } else {
      inRun_[i] = number_[i];
    }
  }
}

bool NumberRuns::cuts(std::size_t start, std::size_t end) const {
  const std::size_t n = inRun_.size();
  if (start >= end || end > n) return false;
  const bool startsInside =
      start > 0 && inRun_[start] && !endsNumber_[start - 1] && (inRun_[start - 1] || goesOnFrom_[start - 1]);
  // "seventy four-year-old": the number goes on inside the hyphenated word,
  // so "seventy" alone is no number said.
  const bool endsInside =
      end < n && inRun_[end - 1] && !endsNumber_[end - 1] && (inRun_[end] || goesOnInto_[end]);
  return startsInside || endsInside;
}

bool NumberRuns::only_numbers(std::size_t start, std::size_t end) const {
  if (start >= end || end > number_.size()) return false;
  for (std::size_t i = start; i < end; ++i) {
    if (!number_[i] && !joiner_[i]) return false;
  }
  return true;
}

bool number_is_named(std::span<const std::string> lower, std::size_t start) {
  return namedWithin(kNumberWords, lower, start);
}

bool code_is_named(std::span<const std::string> lower, std::size_t start) {
  return namedWithin(kCodeNouns, lower, start) || namedWithin(kNumberWords, lower, start);
}

bool digits_are_a_code(std::span<const std::string> lower, std::size_t start, std::size_t end) {
  // Digits right before a lone letter and more number words belong to one
  // written token with them ("zero x four zero" is 0x40, "two x four" a
  // size): the last of them ends no code.
  if (end + 1 < lower.size() && lower[end].size() == 1 && std::isalpha(static_cast<unsigned char>(lower[end][0])) &&
      is_number_word(lower[end + 1])) {
    return false;
  }
  for (std::size_t i = start; i < end && i < lower.size(); ++i) {
    if (isZeroWord(lower[i])) return true;
  }
  return code_is_named(lower, start);
}

bool year_is_cued(std::span<const std::string> lower, std::size_t start) {
  if (start == 0 || start > lower.size()) return false;
  if (isOneOf(kYearCues, lower[start - 1])) return true;
  // The end of a span of years: "from nineteen eighty to nineteen ninety".
  if (!isOneOf(kSpanEnds, lower[start - 1])) return false;
  std::size_t first = start - 1;
  while (first > 0 && is_number_word(lower[first - 1])) --first;
  return first < start - 1 && first > 0 && isOneOf(kYearCues, lower[first - 1]);
}

bool said_as_a_year(std::span<const std::string_view> lower) {
  if (lower.size() < 2 || lower.size() > 3) return false;
  const bool nineteen = lower[0] == "nineteen";
  const bool twenty = lower[0] == "twenty";
  if (!nineteen && !twenty) return false;
  const auto unit = [](std::string_view w) {
    const std::optional<Value> v = cardinal::words_to_number(w);
    return v && *v >= 1 && *v <= 9;
  };
  if (lower.size() == 3) {
    const bool tensAndUnit = cardinal::is_tens_word(lower[1]) && unit(lower[2]);
    return tensAndUnit || (nineteen && (lower[1] == "oh" || lower[1] == "o") && unit(lower[2]));
  }
  return nineteen && cardinal::is_tens_word(lower[1]);
}

bool is_plural_noun(std::string_view lower) {
  if (isOneOf(kPluralsWithoutS, lower)) return true;
  return lower.size() > 2 && lower.ends_with('s') && !lower.ends_with("ss") && !isOneOf(kNotPlurals, lower) &&
         !is_number_word(lower);
}

bool is_counted_word(std::string_view lower) {
  if (is_plural_noun(lower)) return true;
  const std::string counted = "two " + std::string(lower);
  return money::parse(counted).has_value() || measure::parse(counted).has_value();
}

bool counts_the_noun_after(std::span<const std::string> lower, std::size_t start, std::size_t end) {
  if (end >= lower.size() || start >= end) return false;
  // A noun of time before the number names the year whatever follows ("the
  // year twenty twenty people stayed home", "the class of twenty thirty").
  if (start > 0 && (lower[start - 1] == "year" || isOneOf(kSeasons, lower[start - 1]))) return false;
  if (start > 1 && lower[start - 1] == "of" && isOneOf(kTimesBeforeOf, lower[start - 2])) return false;
  const std::vector<std::string_view> words(lower.begin() + static_cast<std::ptrdiff_t>(start),
                                            lower.begin() + static_cast<std::ptrdiff_t>(end));
  return !said_as_a_year(words) && is_counted_word(lower[end]);
}

bool phrase_is_named(std::span<const std::string> lower, std::size_t start, std::size_t end) {
  if (start == 0 && end >= lower.size()) return true;
  return start > 0 && start <= lower.size() && isOneOf(kNamingDeterminers, lower[start - 1]);
}

bool is_year_of_halves(std::string_view written) {
  if (written.empty() || !std::all_of(written.begin(), written.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  return written.size() < kLastYearOfHalves.size() ||
         (written.size() == kLastYearOfHalves.size() && written <= kLastYearOfHalves);
}

bool letter_o_is_zero(std::span<const std::string> typed, std::size_t start, std::size_t end) {
  end = std::min(end, typed.size());
  const auto first = typed.begin() + static_cast<std::ptrdiff_t>(start);
  const auto last = typed.begin() + static_cast<std::ptrdiff_t>(end);
  const auto isLetterO = [](const std::string& t) { return t == "O"; };
  if (std::none_of(first, last, isLetterO)) return true;
  const auto isDigitWord = [](const std::string& t) {
    return cardinal::single_digit_char(unicode::toLowerFull(t)).has_value();
  };
  if (!std::all_of(first, last, isDigitWord)) return false;
  const auto isLetter = [](const std::string& t) {
    return t.size() == 1 && ((t[0] >= 'a' && t[0] <= 'z') || (t[0] >= 'A' && t[0] <= 'Z'));
  };
  const bool letterBeside = (start > 0 && isLetter(typed[start - 1])) || (end < typed.size() && isLetter(typed[end]));
  const auto otherDigits = static_cast<std::size_t>(std::count_if(first, last, std::not_fn(isLetterO)));
  return otherDigits >= 2 && !letterBeside;
}

bool second_is_a_unit(std::span<const std::string> lower, std::size_t start, std::size_t end) {
  if (end > lower.size() || end < start + 2 || lower[end - 1] != "second") return false;
  const bool pluralAfter = end < lower.size() && lower[end].size() > 2 && lower[end].ends_with('s') &&
                           !is_number_word(lower[end]);
  const bool rangeBefore = start >= 2 && (lower[start - 1] == "-" || lower[start - 1] == "to") &&
                           is_number_word(lower[start - 2]);
  return pluralAfter || rangeBefore;
}

bool writes_half_a_number(std::string_view written) {
  if (std::none_of(written.begin(), written.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  std::size_t at = 0;
  while (at < written.size()) {
    const std::size_t space = std::min(written.find(' ', at), written.size());
    const std::string word = unicode::toLowerFull(written.substr(at, space - at));
    at = space + 1;
    if (word == "thousand" || word == "million" || word == "billion" || word == "trillion") continue;
    if (word == "o" || word == "oh" || word == "point" || cardinal::words_to_number(word).has_value()) return true;
  }
  return false;
}

}  // namespace textnorm::itn::en::evidence
