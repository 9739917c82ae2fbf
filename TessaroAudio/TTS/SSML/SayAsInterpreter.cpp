/*
 * Turns say-as content into English words. interpret trims and lowercases the kind, trims the
 * content and hands it to one interpreter per kind; each returns the text when it cannot parse it.
 * Number words come from ICU's rule-based spell-out formatter through spellOut, which caches small
 * values under a mutex. cardinalWords and ordinalWord wrap spellOut with fallbacks to digits.
 * Dates, durations and fractions pull integers out with regular expressions compiled once, and
 * join assembles the phrases.
 */
#include "TessaroAudio/TTS/SSML/SayAsInterpreter.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/regex.h>
#include <unicode/rbnf.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <array>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace tessaro::SayAsInterpreter {
namespace {

using icu::UnicodeString;

std::string utf8(const UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

UnicodeString unicode(const std::string& text) { return UnicodeString::fromUTF8(text); }

// Horizontal white space only: space separators and the tab, never line breaks.
bool isHorizontalSpace(UChar32 c) { return c == U'\t' || u_charType(c) == U_SPACE_SEPARATOR; }

// Steps by whole code points so surrogate pairs stay intact; line breaks are kept, and all-space
// input gives an empty string.
UnicodeString trimmed(const UnicodeString& text) {
  int32_t start = 0;
  int32_t end = text.length();
  while (start < end && isHorizontalSpace(text.char32At(start))) start = text.moveIndex32(start, 1);
  while (end > start) {
    const int32_t previous = text.moveIndex32(end, -1);
    if (!isHorizontalSpace(text.char32At(previous))) break;
    end = previous;
  }
  return UnicodeString(text, start, end - start);
}

// Takes any script's digits plus letter and other numbers; parseInteger reads only ASCII digits,
// so text holding the others fails to parse and comes back unchanged.
bool isNumberCharacter(UChar32 c) {
  const auto type = u_charType(c);
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

template <typename Keep>
UnicodeString keepOnly(const UnicodeString& text, Keep keep) {
  UnicodeString kept;
  for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
    const UChar32 c = text.char32At(i);
    if (keep(c)) kept.append(c);
  }
  return kept;
}

// An optional sign and one or more ASCII digits, nothing else, within 64 bits.
std::optional<std::int64_t> parseInteger(const UnicodeString& text) {
  const std::string s = utf8(text);
  size_t i = 0;
  bool negative = false;
  // A lone sign or empty text yields nullopt just below.
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (i == s.size()) return std::nullopt;
  // Accumulate negatively so that the most negative value parses too.
  std::int64_t value = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return std::nullopt;
    const int digit = s[i] - '0';
    // The check comes before the multiply, so value * 10 - digit never goes below INT64_MIN.
    if (value < (INT64_MIN + digit) / 10) return std::nullopt;
    value = value * 10 - digit;
  }
  if (!negative) {
    // "9223372036854775808" accumulates to INT64_MIN, which has no positive counterpart, so it is
    // rejected; with a leading "-" it is kept.
    if (value == INT64_MIN) return std::nullopt;
    value = -value;
  }
  return value;
}

std::string join(const std::vector<std::string>& words) {
  std::string out;
  for (const auto& word : words) {
    // Every word after the first gets a leading space, even when earlier words are empty.
    if (!out.empty() || &word != &words.front()) out += ' ';
    out += word;
  }
  return out;
}

const std::array<const char*, 10> kDigitWords = {"zero", "one", "two",   "three", "four",
                                                 "five", "six", "seven", "eight", "nine"};
// Index 0 is blank so a month number indexes directly.
const std::array<const char*, 13> kMonthNames = {"",     "January", "February",  "March",   "April",
                                                 "May",  "June",    "July",      "August",  "September",
                                                 "October", "November", "December"};
const std::map<std::int64_t, std::string>& ordinalWords() {
  static const std::map<std::int64_t, std::string> words = {
      {1, "first"},       {2, "second"},      {3, "third"},      {4, "fourth"},      {5, "fifth"},
      {6, "sixth"},       {7, "seventh"},     {8, "eighth"},     {9, "ninth"},       {10, "tenth"},
      {11, "eleventh"},   {12, "twelfth"},    {13, "thirteenth"}, {14, "fourteenth"}, {15, "fifteenth"},
      {16, "sixteenth"},  {17, "seventeenth"}, {18, "eighteenth"}, {19, "nineteenth"}};
  return words;
}

// The regular expressions are built once; a failure to compile them is a
// programming error.
std::unique_ptr<icu::RegexPattern> compile(const char16_t* pattern) {
  UErrorCode status = U_ZERO_ERROR;
  UParseError parseError;
  std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(UnicodeString(pattern), 0, parseError, status));
  // Abort on a pattern that does not compile.
  if (U_FAILURE(status)) std::abort();
  return compiled;
}

const icu::RegexPattern& digitPattern() {
  // ICU's \d matches any decimal digit, but only ASCII runs survive parseInteger.
  static const auto pattern = compile(u"\\d+");
  return *pattern;
}
const icu::RegexPattern& minutePattern() {
  // Digits followed by an apostrophe are minutes, as in 3'.
  static const auto pattern = compile(u"(\\d+)'");
  return *pattern;
}
const icu::RegexPattern& secondPattern() {
  // Digits followed by a double quote are seconds.
  static const auto pattern = compile(u"(\\d+)\\\"");
  return *pattern;
}

// Numbers below this are remembered once spelled: text is full of small
// numbers, and formatting one costs far more than looking it up.
constexpr std::int64_t kRememberedBelow = 10000;

// English spell-out in the POSIX English locale; a formatter is not safe for
// concurrent use, so calls are serialized.
std::optional<std::string> spellOut(std::int64_t n) {
  static std::mutex mutex;
  static std::unordered_map<std::int64_t, std::string> remembered;
  // Built once; if construction fails the pointer stays null and every call returns nullopt.
  static std::unique_ptr<icu::RuleBasedNumberFormat> formatter = [] {
    UErrorCode status = U_ZERO_ERROR;
    auto made = std::make_unique<icu::RuleBasedNumberFormat>(icu::URBNF_SPELLOUT, icu::Locale("en_US_POSIX"), status);
    if (U_FAILURE(status)) made.reset();
    return made;
  }();
  if (!formatter) return std::nullopt;
  // -9999 through 9999 are cached, so the cache holds at most 19999 entries.
  const bool remember = n > -kRememberedBelow && n < kRememberedBelow;
  // The lock covers both the cache and the formatter.
  std::lock_guard lock(mutex);
  if (remember) {
    if (auto it = remembered.find(n); it != remembered.end()) return it->second;
  }
  UnicodeString out;
  formatter->format(static_cast<int64_t>(n), out);
  // Empty output counts as failure, and callers fall back to digits.
  if (out.isEmpty()) return std::nullopt;
  std::string words = utf8(out);
  if (remember) remembered.emplace(n, words);
  return words;
}

std::vector<std::int64_t> integersMatching(const icu::RegexPattern& pattern, const UnicodeString& text, int group) {
  std::vector<std::int64_t> values;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(text, status));
  if (U_FAILURE(status)) return values;
  // Stops at the last match or on an error; group 0 is the whole match.
  while (matcher->find(status) && U_SUCCESS(status)) {
    // Matches that do not parse, too large or non-ASCII, are skipped.
    if (auto value = parseInteger(matcher->group(group, status))) values.push_back(*value);
  }
  return values;
}

std::string interpretCharacters(const UnicodeString& text) {
  UErrorCode status = U_ZERO_ERROR;
  // Character instances split at grapheme clusters, so a letter with combining marks stays one
  // item; on failure the text comes back unchanged.
  std::unique_ptr<icu::BreakIterator> clusters(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  if (U_FAILURE(status)) return utf8(text);
  clusters->setText(text);
  std::vector<std::string> items;
  int32_t start = clusters->first();
  // Each pair of boundaries is one cluster: "AB" becomes "A B".
  for (int32_t end = clusters->next(); end != icu::BreakIterator::DONE; start = end, end = clusters->next()) {
    items.push_back(utf8(UnicodeString(text, start, end - start)));
  }
  return join(items);
}

std::string interpretDigits(const UnicodeString& text) {
  std::vector<std::string> words;
  for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
    const UChar32 c = text.char32At(i);
    // Only ASCII digits are spoken and all else is dropped: "12-3" gives "one two three".
    if (c >= '0' && c <= '9') words.push_back(kDigitWords[c - '0']);
  }
  return join(words);
}

std::string interpretCardinal(const UnicodeString& text) {
  // One "." with digits on both sides is a decimal point; any other dots,
  // like group separators, vanish before parsing.
  const UnicodeString kept = keepOnly(text, [](UChar32 c) { return isNumberCharacter(c) || c == U'-' || c == U'.'; });
  // The keepOnly above drops commas, so "1,234.5" becomes "1234.5" with its one dot at index 4 and
  // digits on both sides, which gives "one thousand two hundred thirty-four point five".
  const int32_t dot = kept.indexOf(u'.');
  if (dot > 0 && kept.lastIndexOf(u'.') == dot && dot + 1 < kept.length() && u_isdigit(kept.charAt(dot - 1)) &&
      u_isdigit(kept.charAt(dot + 1))) {
    const UnicodeString fraction(kept, dot + 1);
    // u_isdigit accepts any script, but interpretDigits speaks only ASCII digits, so the fraction
    // must be all ASCII.
    const bool asciiFraction = keepOnly(fraction, [](UChar32 c) { return c >= '0' && c <= '9'; }) == fraction;
    if (auto whole = parseInteger(UnicodeString(kept, 0, dot)); whole && asciiFraction) {
      return cardinalWords(*whole) + " point " + interpretDigits(fraction);
    }
  }
  // Remaining dots are dropped: "1.234.567" reads as 1234567.
  const UnicodeString digits = keepOnly(kept, [](UChar32 c) { return c != U'.'; });
  if (auto value = parseInteger(digits); value && !digits.isEmpty()) return cardinalWords(*value);
  // Unparsable text such as "1-2" comes back unchanged.
  return utf8(text);
}

std::string interpretOrdinal(const UnicodeString& text) {
  // Keeping only number characters turns "21st" into 21, "twenty-first"; a minus sign is dropped
  // too.
  if (auto value = parseInteger(keepOnly(text, isNumberCharacter))) return ordinalWord(*value);
  return utf8(text);
}

std::string interpretYear(std::int64_t year) {
  // Outside four digits the year is a plain cardinal.
  if (year < 1000 || year > 9999) return cardinalWords(year);
  const std::int64_t high = year / 100;
  const std::int64_t low = year % 100;
  // 1900 gives "nineteen hundred" and 2000 gives "two thousand".
  if (low == 0) return year == 2000 ? "two thousand" : cardinalWords(high) + " hundred";
  // 2005 gives "two thousand five".
  if (year >= 2001 && year <= 2009) return "two thousand " + cardinalWords(low);
  // 1984 gives "nineteen eighty-four".
  if (low >= 10) return cardinalWords(high) + " " + cardinalWords(low);
  // 1905 gives "nineteen oh five".
  return cardinalWords(high) + " oh " + cardinalWords(low);
}

std::string formatDate(const std::vector<std::int64_t>& c, const std::string& format) {
  // An out-of-range month invalidates the whole date.
  auto month = [](std::int64_t m) -> std::optional<std::string> {
    if (m < 1 || m > 12) return std::nullopt;
    return std::string(kMonthNames[static_cast<size_t>(m)]);
  };
  // Needs at least `needs` components and ignores extras; an invalid part or too few components
  // gives an empty string, which sends the caller back to the text.
  auto build = [&](size_t needs, auto... parts) -> std::string {
    if (c.size() < needs) return {};
    std::vector<std::string> words;
    bool valid = true;
    auto add = [&](std::optional<std::string> word) {
      if (!word) valid = false;
      else words.push_back(*word);
    };
    (add(parts()), ...);
    return valid ? join(words) : std::string();
  };
  // Parts capture the index by value and are called only inside build after its size check, so
  // c[i] is never read out of range.
  auto monthOf = [&](size_t i) { return [&, i] { return month(c[i]); }; };
  auto dayOf = [&](size_t i) { return [&, i] { return std::optional<std::string>(ordinalWord(c[i])); }; };
  auto yearOf = [&](size_t i) { return [&, i] { return std::optional<std::string>(interpretYear(c[i])); }; };
  if (format == "dmy") return build(3, dayOf(0), monthOf(1), yearOf(2));
  if (format == "ymd") return build(3, yearOf(0), monthOf(1), dayOf(2));
  if (format == "md") return build(2, monthOf(0), dayOf(1));
  if (format == "dm") return build(2, dayOf(0), monthOf(1));
  if (format == "y") return build(1, yearOf(0));
  if (format == "m") return build(1, monthOf(0));
  if (format == "d") return build(1, dayOf(0));
  // Any other format, "mdy" included, reads month, day, year.
  return build(3, monthOf(0), dayOf(1), yearOf(2));
}

std::string interpretDate(const UnicodeString& text, const std::optional<std::string>& format) {
  // Every digit run is a component: "12/25/2023" gives {12,25,2023}, "December twenty-fifth twenty
  // twenty-three".
  const auto components = integersMatching(digitPattern(), text, 0);
  if (components.empty()) return utf8(text);
  std::string chosen = "mdy";
  // Root-locale lowercasing lets "DMY" match "dmy".
  if (format) chosen = utf8(unicode(*format).toLower(icu::Locale::getRoot()));
  std::string words = formatDate(components, chosen);
  return words.empty() ? utf8(text) : words;
}

std::string interpretDuration(const UnicodeString& text) {
  const auto minutes = integersMatching(minutePattern(), text, 1);
  const auto seconds = integersMatching(secondPattern(), text, 1);
  // Only the first minute and second values count: "3'05\"" gives "three minutes five seconds".
  const std::int64_t m = minutes.empty() ? 0 : minutes.front();
  const std::int64_t s = seconds.empty() ? 0 : seconds.front();
  std::vector<std::string> phrases;
  if (m >= 1) phrases.push_back(cardinalWords(m) + (m == 1 ? " minute" : " minutes"));
  if (s >= 1) phrases.push_back(cardinalWords(s) + (s == 1 ? " second" : " seconds"));
  // With neither above zero the text comes back.
  return phrases.empty() ? utf8(text) : join(phrases);
}

std::string interpretClockTime(const UnicodeString& text) {
  std::vector<std::int64_t> values;
  int32_t start = 0;
  // The <= also reads the piece after the last colon; empty or unparsable pieces are skipped.
  // "7:05" gives "seven oh five" and "14:00" gives "fourteen o'clock".
  while (start <= text.length()) {
    int32_t colon = text.indexOf(u':', start);
    if (colon < 0) colon = text.length();
    if (colon > start) {
      if (auto value = parseInteger(trimmed(UnicodeString(text, start, colon - start)))) values.push_back(*value);
    }
    start = colon + 1;
  }
  if (values.size() < 2) return utf8(text);
  const std::int64_t h = values[0];
  const std::int64_t m = values[1];
  if (m == 0) return cardinalWords(h) + " o'clock";
  if (m >= 1 && m <= 9) return cardinalWords(h) + " oh " + cardinalWords(m);
  return cardinalWords(h) + " " + cardinalWords(m);
}

std::string interpretTime(const UnicodeString& text) {
  // Quote marks win over colons, so "1:30'" is read as a duration.
  if (text.indexOf(u'\'') >= 0 || text.indexOf(u'"') >= 0) return interpretDuration(text);
  if (text.indexOf(u':') >= 0) return interpretClockTime(text);
  return utf8(text);
}

// Empty pieces are dropped: "1//2" gives {"1","2"}.
std::vector<UnicodeString> splitDroppingEmpty(const UnicodeString& text, char16_t separator) {
  std::vector<UnicodeString> pieces;
  int32_t start = 0;
  while (start <= text.length()) {
    int32_t at = text.indexOf(separator, start);
    if (at < 0) at = text.length();
    if (at > start) pieces.emplace_back(text, start, at - start);
    start = at + 1;
  }
  return pieces;
}

std::string spellFraction(std::int64_t numerator, std::int64_t denominator) {
  // Halves and quarters are irregular: 1/2 is "one half", 3/4 is "three quarters"; otherwise 3/8
  // is "three eighths" and 1/3 is "one third".
  if (denominator == 2 || denominator == 4) {
    if (numerator == 1) return denominator == 2 ? "one half" : "one quarter";
    return cardinalWords(numerator) + (denominator == 2 ? " halves" : " quarters");
  }
  return cardinalWords(numerator) + " " + ordinalWord(denominator) + (numerator == 1 ? "" : "s");
}

std::optional<std::string> parseFractionPart(const UnicodeString& text) {
  const auto pieces = splitDroppingEmpty(text, u'/');
  if (pieces.size() != 2) return std::nullopt;
  const auto numerator = parseInteger(trimmed(pieces[0]));
  const auto denominator = parseInteger(trimmed(pieces[1]));
  // The denominator must be positive; the numerator may be negative.
  if (!numerator || !denominator || *denominator < 1) return std::nullopt;
  return spellFraction(*numerator, *denominator);
}

std::string interpretFraction(const UnicodeString& text) {
  UnicodeString spaced(text);
  // '+' counts as a space, so "1+1/2" and "1 1/2" both give "one and one half".
  spaced.findAndReplace(u"+", u" ");
  const auto pieces = splitDroppingEmpty(spaced, u' ');
  if (pieces.size() == 2) {
    if (auto whole = parseInteger(pieces[0])) {
      if (auto fraction = parseFractionPart(pieces[1])) return cardinalWords(*whole) + " and " + *fraction;
    }
  }
  // A plain "3/4" lands here; anything else comes back unchanged.
  if (auto fraction = parseFractionPart(text)) return *fraction;
  return utf8(text);
}

// Rewrites only the last word: 20 "twenty" gives "twentieth", 101 gives "one hundred first", 100
// gives "one hundredth".
std::string addOrdinalSuffix(const std::string& words, std::int64_t n) {
  auto endsWith = [&](std::string_view tail) {
    return words.size() >= tail.size() && words.compare(words.size() - tail.size(), tail.size(), tail) == 0;
  };
  auto replaceTail = [&](std::string_view tail, std::string_view with) {
    return words.substr(0, words.size() - tail.size()) + std::string(with);
  };
  const std::int64_t r = n % 100;
  const std::int64_t u = n % 10;
  if (r == 11 && endsWith("eleven")) return replaceTail("eleven", "eleventh");
  if (r == 12 && endsWith("twelve")) return replaceTail("twelve", "twelfth");
  if (r == 13 && endsWith("thirteen")) return replaceTail("thirteen", "thirteenth");
  // Endings 11 to 13 skip the unit rules, so 111 gives "one hundred eleventh" via the rules above.
  if (r < 11 || r > 13) {
    if (u == 0 && endsWith("y")) return replaceTail("y", "ieth");
    if (u == 1 && endsWith("one")) return replaceTail("one", "first");
    if (u == 2 && endsWith("two")) return replaceTail("two", "second");
    if (u == 3 && endsWith("three")) return replaceTail("three", "third");
    if (u == 5 && endsWith("five")) return replaceTail("five", "fifth");
    if (u == 8 && endsWith("eight")) return replaceTail("eight", "eighth");
    if (u == 9 && endsWith("nine")) return replaceTail("nine", "ninth");
  }
  // Remaining cases add "th", as for 4, 7 or 0 ("zeroth").
  return words + "th";
}

}  // namespace

std::string cardinalWords(std::int64_t n) {
  // Digits are the fallback when the formatter is unavailable or fails.
  if (auto words = spellOut(n)) return *words;
  return std::to_string(n);
}

std::string ordinalWord(std::int64_t n) {
  // 1 to 19 come from the table; other values, zero and negatives included, are spelled and
  // suffixed.
  if (auto it = ordinalWords().find(n); it != ordinalWords().end()) return it->second;
  if (auto words = spellOut(n)) return addOrdinalSuffix(*words, n);
  return std::to_string(n) + "th";
}

std::string interpret(const std::string& content, const std::string& interpretAs, const std::optional<std::string>& format) {
  UnicodeString kindText = unicode(interpretAs);
  kindText.toLower(icu::Locale::getRoot());
  // The kind is trimmed and lowercased, so " Cardinal " selects the cardinal branch.
  const std::string kind = utf8(trimmed(kindText));
  const UnicodeString text = trimmed(unicode(content));
  if (kind == "characters" || kind == "spell-out") return interpretCharacters(text);
  if (kind == "cardinal" || kind == "number") return interpretCardinal(text);
  if (kind == "ordinal") return interpretOrdinal(text);
  if (kind == "year") {
    // Keeping only number characters reads "FY2024" as 2024.
    const UnicodeString digits = keepOnly(text, isNumberCharacter);
    if (auto year = parseInteger(digits); year && !digits.isEmpty()) return interpretYear(*year);
    // Returns the untrimmed content.
    return content;
  }
  if (kind == "digits") return interpretDigits(text);
  if (kind == "date") return interpretDate(text, format);
  if (kind == "time") return interpretTime(text);
  // Keeps number characters, then speaks each ASCII digit.
  if (kind == "telephone") return interpretDigits(keepOnly(text, isNumberCharacter));
  if (kind == "fraction") return interpretFraction(text);
  // Unknown kinds return the content untrimmed.
  return content;
}

}  // namespace tessaro::SayAsInterpreter
