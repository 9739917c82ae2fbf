#include "textnorm/src/itn/en/SpanEvidence.h"

#include "textnorm/src/itn/en/Taggers.h"

#include <algorithm>
#include <array>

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
  const std::optional<Value> century = cardinal::words_to_number(lower[0]);
  const bool twenty = lower[0] == "twenty";
  if (!century || ((*century < 13 || *century > 19) && !twenty)) return false;
  const auto unit = [](std::string_view w) {
    const std::optional<Value> v = cardinal::words_to_number(w);
    return v && *v >= 1 && *v <= 9;
  };
  if (lower.size() == 3) {
    const bool tensAndUnit = cardinal::is_tens_word(lower[1]) && unit(lower[2]);
    return tensAndUnit || (!twenty && (lower[1] == "oh" || lower[1] == "o") && unit(lower[2]));
  }
  if (twenty) return false;
  const std::optional<Value> rest = cardinal::words_to_number(lower[1]);
  const bool teen = rest && *rest >= 10 && *rest <= 19;
  return teen || (cardinal::is_tens_word(lower[1]) && *century >= 18);
}

}  // namespace textnorm::itn::en::evidence
