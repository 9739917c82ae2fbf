#include "textnorm/src/itn/en/Taggers.h"
#include "textnorm/src/unicode/CaseMapping.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

namespace textnorm::itn::en::cardinal {

namespace {

using Table = std::unordered_map<std::string_view, std::int64_t>;
using Words = std::span<const std::string_view>;

// Built on first use; a function-local static is initialised exactly once
// even when several threads arrive together.
const Table& ONES() {
  static const Table table{
      {"zero", 0},     {"one", 1},       {"two", 2},        {"three", 3},     {"four", 4},
      {"five", 5},     {"six", 6},       {"seven", 7},      {"eight", 8},     {"nine", 9},
      {"ten", 10},     {"eleven", 11},   {"twelve", 12},    {"thirteen", 13}, {"fourteen", 14},
      {"fifteen", 15}, {"sixteen", 16},  {"seventeen", 17}, {"eighteen", 18}, {"nineteen", 19},
  };
  return table;
}

const Table& TENS() {
  static const Table table{
      {"twenty", 20}, {"thirty", 30},  {"forty", 40},  {"fifty", 50},
      {"sixty", 60},  {"seventy", 70}, {"eighty", 80}, {"ninety", 90},
  };
  return table;
}

const std::unordered_map<std::string_view, Value>& SCALES() {
  static const std::unordered_map<std::string_view, Value> table{
      {"hundred", 100},
      {"thousand", 1'000},
      {"million", 1'000'000},
      {"billion", 1'000'000'000},
      {"trillion", 1'000'000'000'000},
      {"quadrillion", 1'000'000'000'000'000},
      {"quintillion", 1'000'000'000'000'000'000},
      {"sextillion", static_cast<Value>(1'000'000'000'000'000'000) * 1'000},
      {"lakh", 100'000},
      {"crore", 10'000'000},
  };
  return table;
}

std::optional<std::int64_t> lookup(const Table& table, std::string_view word) {
  const auto it = table.find(word);
  if (it == table.end()) return std::nullopt;
  return it->second;
}

bool isScale(std::string_view word) { return SCALES().contains(word); }

bool isUnitOrTens(std::string_view word) { return ONES().contains(word) || TENS().contains(word); }

// Whether every "a" and "and" of `words` stands inside one number. "and"
// joins a group to the rest of its number only after "hundred" or a scale
// word ("one hundred and five", "two thousand and twenty"); "a" counts one
// only before "hundred" or a scale word, at the start or after such an "and"
// ("a thousand"). Anywhere else they stand between two numbers ("five and
// six", "pick one and two") or between a number and other words, and the
// words are no single number.
bool joinersInsideOneNumber(std::span<const std::string_view> words) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    const bool hasNext = i + 1 < words.size();
    if (words[i] == "and") {
      if (i == 0 || !isScale(words[i - 1]) || !hasNext) return false;
      if (!isUnitOrTens(words[i + 1]) && words[i + 1] != "a") return false;
    } else if (words[i] == "a") {
      if (i > 0 && words[i - 1] != "and") return false;
      if (!hasNext || !isScale(words[i + 1])) return false;
    }
  }
  return true;
}

// The words every reading sees: `lower` split at white space, with "a" and
// "and" dropped once they are known to join one number; nothing when they
// do not. The views point into `lower`.
std::optional<std::vector<std::string_view>> numberWords(std::string_view lower) {
  std::vector<std::string_view> words = unicode::splitWhiteSpace(lower);
  if (!joinersInsideOneNumber(words)) return std::nullopt;
  std::erase_if(words, [](std::string_view w) { return w == "a" || w == "and"; });
  return words;
}

bool allDigitWords(Words words) {
  return std::all_of(words.begin(), words.end(), [](std::string_view w) { return single_digit_char(w).has_value(); });
}

// The digits of digit words, as said.
std::string digitText(Words words) {
  std::string digits;
  for (std::string_view w : words) digits.push_back(*single_digit_char(w));
  return digits;
}

std::optional<Value> digitString(Words words) { return int128::fromDigits(digitText(words)); }

// The value a word has before "hundred" in a year ("nineteen hundred",
// "twenty hundred"): a teen or a tens word.
std::optional<std::int64_t> centuryValue(std::string_view word) {
  if (const std::optional<std::int64_t> v = lookup(ONES(), word); v && *v >= 11) return v;
  return lookup(TENS(), word);
}

// Groups below a thousand summed into a running total at each scale word.
// Inside a group a unit follows only a tens word ("twenty five"), "hundred"
// or nothing, and a tens word only "hundred" or nothing: "twenty twenty" or
// "ten fifteen" are two numbers, not their sum.
std::optional<Value> generalReading(Words words) {
  enum class Last { nothing, unit, tens, hundred };
  Value total = 0;
  Value group = 0;
  Last last = Last::nothing;
  bool found = false;
  for (std::string_view w : words) {
    std::optional<Value> next;
    if (const std::optional<std::int64_t> v = lookup(ONES(), w)) {
      const bool endsTens = last == Last::tens && *v >= 1 && *v <= 9;
      if (last != Last::nothing && last != Last::hundred && !endsTens) return std::nullopt;
      next = int128::add(group, *v);
      if (!next) return std::nullopt;
      group = *next;
      last = Last::unit;
    } else if (const std::optional<std::int64_t> t = lookup(TENS(), w)) {
      if (last != Last::nothing && last != Last::hundred) return std::nullopt;
      next = int128::add(group, *t);
      if (!next) return std::nullopt;
      group = *next;
      last = Last::tens;
    } else if (w == "hundred") {
      next = int128::multiply(std::max<Value>(group, 1), 100);
      if (!next) return std::nullopt;
      group = *next;
      last = Last::hundred;
    } else if (const auto s = SCALES().find(w); s != SCALES().end() && s->second > 999) {
      if (group == 0 && total > 0 && total < s->second) {
        // A larger scale right after a smaller one scales the whole number
        // before it: "two thousand million" is two billion.
        next = int128::multiply(total, s->second);
      } else {
        const std::optional<Value> scaled = int128::multiply(s->second, std::max<Value>(group, 1));
        if (!scaled) return std::nullopt;
        next = int128::add(total, *scaled);
      }
      if (!next) return std::nullopt;
      total = *next;
      group = 0;
      last = Last::nothing;
    } else {
      return std::nullopt;
    }
    found = true;
  }
  if (!found) return std::nullopt;
  return int128::add(total, group);
}

// Numbers below a hundred spoken one after another, written one after
// another: "one twenty five" 125, "nineteen eighty four" 1984, "twenty
// twenty" 2020. Nothing for any other word, and for one group alone.
std::optional<Value> digitGroups(Words words) {
  std::string digits;
  std::size_t groups = 0;
  for (std::size_t i = 0; i < words.size(); ++groups) {
    if (const std::optional<std::int64_t> t = lookup(TENS(), words[i])) {
      const std::optional<std::int64_t> unit =
          i + 1 < words.size() ? lookup(ONES(), words[i + 1]) : std::optional<std::int64_t>{};
      if (unit && *unit >= 1 && *unit <= 9) {
        digits += std::to_string(*t + *unit);
        i += 2;
      } else {
        digits += std::to_string(*t);
        i += 1;
      }
    } else if (const std::optional<std::int64_t> v = lookup(ONES(), words[i])) {
      digits += std::to_string(*v);
      i += 1;
    } else {
      return std::nullopt;
    }
  }
  if (groups < 2) return std::nullopt;
  return int128::fromDigits(digits);
}

// The grammatical reading where the year form with a rest ("nineteen hundred
// oh five") does not apply: two words ending in "hundred", else the general
// reading.
std::optional<Value> readingWithoutYearRest(Words words) {
  if (words.empty()) return std::nullopt;
  if (words.size() == 2 && words[1] == "hundred") {
    if (const std::optional<std::int64_t> c = centuryValue(words[0])) return static_cast<Value>(*c) * 100;
  }
  return generalReading(words);
}

// Whether words[p] starts "nineteen hundred" and a rest below a thousand:
// "fifteen hundred thousand" is fifteen hundred thousands, no year.
// `afterLastScale` is one past the last scale word other than "hundred" in
// `words` (0 when there is none), so that a long chain of years is checked in
// time linear in its length.
bool startsYearWithRest(Words words, std::size_t p, std::size_t afterLastScale) {
  return words.size() > p + 2 && words[p + 1] == "hundred" && centuryValue(words[p]).has_value() &&
         afterLastScale <= p + 2;
}

// words_to_number on words already split.
std::optional<Value> readWords(Words words) {
  if (words.empty()) return std::nullopt;
  if (words.size() >= 2 && allDigitWords(words)) return digitString(words);
  if (std::optional<Value> value = grammatical_words_to_number(words)) return value;
  return digitGroups(words);
}

}  // namespace

bool is_tens_word(std::string_view word) { return TENS().contains(word); }

bool is_scale_word(std::string_view word) { return isScale(word); }

std::optional<char> single_digit_char(std::string_view word) {
  static constexpr std::string_view kDigitWords[] = {"zero", "one", "two",   "three", "four",
                                                     "five", "six", "seven", "eight", "nine"};
  if (word == "o" || word == "oh") return '0';
  for (int d = 0; d < 10; ++d) {
    if (word == kDigitWords[d]) return static_cast<char>('0' + d);
  }
  return std::nullopt;
}

std::optional<Value> grammatical_words_to_number(Words words) {
  // "nineteen hundred <rest>" reads its rest as a number of its own, and that
  // rest may start the same way again. The chain of such years is walked
  // from the innermost rest outwards, so a long text cannot exhaust the stack.
  std::size_t afterLastScale = 0;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (isScale(words[i]) && words[i] != "hundred") afterLastScale = i + 1;
  }
  std::vector<std::size_t> years;
  std::size_t p = 0;
  while (startsYearWithRest(words, p, afterLastScale)) {
    years.push_back(p);
    p += 2;
  }
  std::optional<Value> value = p == 0 ? readingWithoutYearRest(words) : std::nullopt;
  if (p > 0) {
    const Words rest = words.subspan(p);
    value = rest.size() >= 2 && allDigitWords(rest) ? digitString(rest) : readingWithoutYearRest(rest);
  }
  for (auto it = years.rbegin(); it != years.rend(); ++it) {
    const Words here = words.subspan(*it);
    std::optional<Value> year;
    if (value) {
      if (const std::optional<Value> hundreds = int128::multiply(*centuryValue(here[0]), 100)) {
        year = int128::add(*hundreds, *value);
      }
    }
    value = year ? year : generalReading(here);
  }
  return value;
}

std::optional<Value> words_to_number(std::string_view text) {
  const std::string lower = unicode::toLowerFull(text);
  const std::optional<std::vector<std::string_view>> words = numberWords(lower);
  if (!words) return std::nullopt;
  return readWords(*words);
}

std::optional<Value> words_to_number_aviation(std::string_view text) {
  const std::string lower = unicode::toLowerFull(text);
  const std::optional<std::vector<std::string_view>> read = numberWords(lower);
  if (!read || read->empty()) return std::nullopt;
  const std::vector<std::string_view>& words = *read;
  if (words.size() >= 2 && allDigitWords(words)) return digitString(words);
  if (std::any_of(words.begin(), words.end(), isScale)) return grammatical_words_to_number(words);
  if (std::optional<Value> value = digitGroups(words)) return value;
  return grammatical_words_to_number(words);
}

std::optional<std::string> spoken_digits(std::string_view text) {
  const std::string lower = unicode::toLowerFull(text);
  const std::vector<std::string_view> words = unicode::splitWhiteSpace(lower);
  if (words.size() < 2 || !allDigitWords(words)) return std::nullopt;
  return digitText(words);
}

std::optional<std::string> parse_with_reading(std::string_view text, Reading reading) {
  const std::string_view s = unicode::trim(text);
  const std::string l = unicode::toLowerFull(s);
  if (l == "zero") return std::string(s);
  std::string_view rest = l;
  bool negative = false;
  // A capitalised single word of six letters is a name as often as a number:
  // "Twelve" stays as written, and no such word carries a sign.
  const bool capitalisedSixLetters =
      unicode::startsWithUpperCase(s) && s.find(' ') == std::string_view::npos && l.size() == 6;
  if (capitalisedSixLetters) {
    if (l == "twelve") return std::string(s);
  } else if (rest.starts_with("minus ")) {
    rest.remove_prefix(6);
    negative = true;
  } else if (rest.starts_with("negative ")) {
    rest.remove_prefix(9);
    negative = true;
  }
  // Digits said one by one are written as said, zeros in front included:
  // "oh one two three" is the code 0123, not the number 123. Before a single
  // number "oh" is the exclamation ("oh one more thing"), no digit.
  if (!negative) {
    if (std::optional<std::string> digits = spoken_digits(rest)) {
      if (digits->size() == 2 && (rest.starts_with("oh ") || rest.starts_with("o "))) return std::nullopt;
      return digits;
    }
  }
  const std::optional<Value> value = reading(rest);
  if (!value) return std::nullopt;
  return (negative ? "-" : "") + int128::toDecimal(*value);
}

std::optional<std::string> parse(std::string_view text) { return parse_with_reading(text, words_to_number); }

std::optional<std::string> parse_aviation(std::string_view text) {
  return parse_with_reading(text, words_to_number_aviation);
}

}  // namespace textnorm::itn::en::cardinal
