/*
 * Rewrites spoken Hindi clock times and durations as digits with colons. process walks the
 * whitespace-split words and at each position tries four forms in order: a modifier phrase (साढ़े,
 * सवा, पौने, ढाई, डेढ़), a bare minute-and-second span, an hour run before a clock word or घंटा,
 * and an hour–minute pair after a time cue. The first form that matches replaces the words it
 * covers, and scanning resumes after them. Unmatched words are copied unchanged and joined back
 * with joinPieces.
 */
#include "textnorm/src/itn/hi/PassText.h"
#include "textnorm/src/itn/hi/Passes.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <algorithm>
#include <array>
#include <vector>

namespace textnorm::itn::hi::time {

namespace {

using cardinal::to_devanagari;

// Looked up by is_measure_unit; a measure word after a number pair or a modifier phrase keeps it
// from becoming a time.
constexpr std::array<std::string_view, 29> kMeasureWords{
    "घन",     "फुट",    "इंच",      "घंटे",      "वर्ग",      "वर्ष",       "एकड़",     "गैलन",
    "पिंट",    "लीटर",   "मीटर",     "दशमलव",    "दर्जन",     "महीना",     "महीने",     "ग्राम",
    "ऐंपीयर",  "किग्रा",  "मीट्रिक",   "कैल्विन",   "माइक्रॉन",   "सेल्सियस",   "हेक्टेयर",   "मिलीमीटर",
    "किलोमीटर", "डेसिग्राम", "मिलिग्राम", "वर्गसेंटीमीटर", "क्यूबिकमिलीमीटर",
};

constexpr std::string_view kHourWord = "घंटा";

bool isClockWord(std::string_view word) { return word == "बजे" || word == "बजकर" || word == "बजके"; }

// A word before two numbers that makes them an hour and its minutes ("सुबह
// तीन पैंतालीस"); without one they are two numbers as said ("चार चौवन").
// Compared in the decomposed spelling: "वक़्त" with its nukta apart.
constexpr std::array<std::string_view, 8> kTimeCues{"सुबह", "शाम", "रात", "दोपहर", "समय", "व\u0915\u093C\u094D\u0924",
                                                    "वक्त", "टाइम"};

bool isTimeCue(std::string_view word) {
  return std::find(kTimeCues.begin(), kTimeCues.end(), word) != kTimeCues.end();
}

// A word that keeps a number pair or a modifier from being read as a time.
bool continuesANumber(std::string_view word) {
  return cardinal::is_hi_number_word(word) || cardinal::is_modifier(word) || is_measure_unit(word);
}

// No minute or second above 59 is written.
bool isMinuteOrSecond(std::int64_t value) { return value >= 0 && value <= 59; }

// One match: the written time, and the index of the first word after the words it replaces.
struct Rewrite {
  std::string text;
  std::size_t next;
};

// ढाई and डेढ़ need बजे or घंटा right after them. The other modifiers take the next word's value
// n: सवा gives n:15 only before a clock word, साढ़े gives n:30, and पौन/पौना/पौने give the hour
// before with 45, so "पौने पाँच बजे" is 4:45. साढ़े and पौने also stand without a clock word,
// unless a number, modifier or measure word follows, which keeps "साढ़े तीन सौ" a number.
std::optional<Rewrite> modifierTime(Words words, std::size_t i) {
  const std::string_view word = words[i];
  if (word == "ढाई" || word == "डेढ़") {
    if (i + 1 < words.size() && (isClockWord(words[i + 1]) || words[i + 1] == kHourWord)) {
      return Rewrite{word == "ढाई" ? "२:३०" : "१:३०", i + 2};
    }
    return std::nullopt;
  }
  if (i + 1 >= words.size()) return std::nullopt;
  const std::optional<std::int64_t> n = cardinal::word_to_value(words[i + 1]);
  if (!n) return std::nullopt;
  const bool third = i + 2 < words.size();
  if (word == "सवा") {
    if (*n < 1 || *n > 24 || !third || !isClockWord(words[i + 2])) return std::nullopt;
    return Rewrite{to_devanagari(*n) + ":१५", i + 3};
  }
  if (word == "साढ़े") {
    if (*n < 1 || *n > 24) return std::nullopt;
    if (third && isClockWord(words[i + 2])) return Rewrite{to_devanagari(*n) + ":३०", i + 3};
    if (third && continuesANumber(words[i + 2])) return std::nullopt;
    return Rewrite{to_devanagari(*n) + ":३०", i + 2};
  }
  if (word == "पौन" || word == "पौना" || word == "पौने") {
    // n starts at 2 so that the hour before it is at least 1.
    if (*n < 2 || *n > 23) return std::nullopt;
    const std::string written = to_devanagari(*n - 1) + ":४५";
    if (third && (isClockWord(words[i + 2]) || words[i + 2] == kHourWord)) return Rewrite{written, i + 3};
    if (third && continuesANumber(words[i + 2])) return std::nullopt;
    return Rewrite{written, i + 2};
  }
  return std::nullopt;
}

// The optional minute and second groups after `from`: (minute, second,
// position after them); nothing when a group reads above 59.
struct Groups {
  std::optional<std::int64_t> minute;
  std::optional<std::int64_t> second;
  std::size_t next;
};

std::optional<Groups> minuteAndSecond(Words words, std::size_t from) {
  Groups groups{std::nullopt, std::nullopt, from};
  const auto [afterMinute, minute] = find_number_then_keyword(words, from, is_minute_word);
  if (minute) {
    if (!isMinuteOrSecond(*minute)) return std::nullopt;
    groups.minute = minute;
    groups.next = afterMinute;
  }
  const auto [afterSecond, second] = find_number_then_keyword(words, groups.next, is_second_word);
  if (second) {
    if (!isMinuteOrSecond(*second)) return std::nullopt;
    groups.second = second;
    groups.next = afterSecond;
  }
  return groups;
}

// The longest run of Hindi number words from i gives the hours, and the next word must be a clock
// word or घंटा. A bare "दो घंटा" stays as words, because a duration needs a minute or second
// group. For example, "तीन बजकर बीस मिनट" gives hours 3 and minute 20, formats 3:20 and consumes
// all four words.
std::optional<Rewrite> clockOrDuration(Words words, std::size_t i) {
  std::size_t end = i;
  while (end < words.size() && cardinal::is_hi_number_word(words[end])) ++end;
  if (end == i || end == words.size()) return std::nullopt;
  const bool clock = isClockWord(words[end]);
  if (!clock && words[end] != kHourWord) return std::nullopt;
  const std::optional<std::int64_t> hours = cardinal::words_to_number(words.subspan(i, end - i));
  if (!hours) return std::nullopt;
  // No clock hour above 24; a duration may be longer.
  if (clock && *hours > 24) return std::nullopt;
  const std::optional<Groups> groups = minuteAndSecond(words, end + 1);
  if (!groups) return std::nullopt;
  if (!clock && !groups->minute && !groups->second) return std::nullopt;
  return Rewrite{format_time(*hours, groups->minute.value_or(0), groups->second), groups->next};
}

bool onlyDevanagariDigits(const std::string& piece) { return cardinal::is_devanagari_digits(piece); }

}  // namespace

bool is_minute_word(std::string_view word) { return word == "मिनट"; }

bool is_second_word(std::string_view word) { return word == "सेकंड" || word == "सेकण्ड"; }

bool is_measure_unit(std::string_view word) {
  return std::find(kMeasureWords.begin(), kMeasureWords.end(), word) != kMeasureWords.end();
}

// On success this returns the index after the keyword. On failure it returns start with no value,
// so callers can chain searches without losing their place.
std::pair<std::size_t, std::optional<std::int64_t>> find_number_then_keyword(Words words, std::size_t start,
                                                                             KeywordTest keyword) {
  std::size_t end = start;
  while (end < words.size() && cardinal::is_number_word(words[end])) ++end;
  if (end == start || end == words.size() || !keyword(words[end])) return {start, std::nullopt};
  const std::optional<std::int64_t> value = cardinal::words_to_number(words.subspan(start, end - start));
  if (!value) return {start, std::nullopt};
  return {end + 1, value};
}

std::string format_two_digit_devanagari(std::int64_t n) {
  const std::string digits = to_devanagari(n);
  // Pads only 0 to 9 with a Devanagari zero: 5 becomes ०५ and 45 stays as it is.
  return n >= 0 && n < 10 ? std::string(cardinal::to_devanagari_digit(0)) + digits : digits;
}

// The hour is not padded, and minutes always take two digits. Seconds are added only when given,
// so (3, 5, none) gives 3:05 in Devanagari digits.
std::string format_time(std::int64_t hour, std::int64_t minute, std::optional<std::int64_t> second) {
  std::string out = to_devanagari(hour) + ":" + format_two_digit_devanagari(minute);
  if (second) out += ":" + format_two_digit_devanagari(*second);
  return out;
}

std::string process(std::string_view text) {
  const std::vector<std::string_view> list = unicode::splitWhiteSpace(text);
  if (list.empty()) return std::string(text);
  const Words words(list);
  std::vector<std::string> pieces;
  std::size_t i = 0;
  while (i < words.size()) {
    const std::string_view word = words[i];
    std::optional<Rewrite> rewrite;
    if (cardinal::is_modifier(word)) rewrite = modifierTime(words, i);
    if (!rewrite && cardinal::is_number_word(word)) {
      const auto [afterMinute, minute] = find_number_then_keyword(words, i, is_minute_word);
      if (minute) {
        const auto [afterSecond, second] = find_number_then_keyword(words, afterMinute, is_second_word);
        if (second && isMinuteOrSecond(*minute) && isMinuteOrSecond(*second)) {
          // A minute group followed by a second group, with no hour, becomes 00:MM:SS. A minute
          // group alone is not rewritten here.
          rewrite = Rewrite{"००:" + format_two_digit_devanagari(*minute) + ":" + format_two_digit_devanagari(*second),
                            afterSecond};
        }
      }
    }
    if (!rewrite && cardinal::is_hi_number_word(word)) rewrite = clockOrDuration(words, i);
    if (!rewrite && i + 1 < words.size()) {
      const std::optional<std::int64_t> h = cardinal::word_to_value(word);
      const std::optional<std::int64_t> m = cardinal::word_to_value(words[i + 1]);
      // Minutes start at 10, so two small numbers such as "चार पाँच" never pair.
      const bool pair = h && m && *h >= 1 && *h <= 24 && *m >= 10 && *m <= 59;
      const bool followed = i + 2 < words.size() && continuesANumber(words[i + 2]);
      const bool preceded = i > 0 && cardinal::is_hi_number_word(words[i - 1]);
      // If the last piece is empty or bare Devanagari digits, a pair right after it is left as
      // words.
      const bool afterDigits = !pieces.empty() && (pieces.back().empty() || onlyDevanagariDigits(pieces.back()));
      const bool cued = i > 0 && isTimeCue(words[i - 1]);
      // The cue word is already copied; only the two numbers become the time. They are unpadded,
      // which is safe because m is at least 10.
      if (pair && cued && !followed && !preceded && !afterDigits) {
        rewrite = Rewrite{to_devanagari(*h) + ":" + to_devanagari(*m), i + 2};
      }
    }
    if (!rewrite) {
      pieces.emplace_back(word);
      ++i;
      continue;
    }
    pieces.push_back(std::move(rewrite->text));
    i = rewrite->next;
  }
  return joinPieces(pieces);
}

}  // namespace textnorm::itn::hi::time
