/*
 * Classifies digit runs by the marks between their digits, and turns whole texts into lists of
 * values that can be compared. readWritten scans one run byte by byte, collecting the marks and
 * the groups between them, then picks a WrittenKind from which marks occur and how the groups are
 * sized. writtenValues walks the runs that itn::digitRuns finds and emits one WrittenValue per
 * piece. The gaps between runs are searched for counters and month names, which set a flag that
 * joins the next run to what came before.
 */
#include "textnorm/src/tn/WrittenNumbers.h"

#include "textnorm/src/itn/ReadBack.h"
#include "textnorm/src/itn/SpokenUnits.h"
#include "textnorm/src/unicode/Utf8.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <unicode/uchar.h>

#include <algorithm>

namespace textnorm::tn {

namespace {

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// Devanagari digits are the only characters of a run that start with the
// byte 0xE0 (the wave dash 〜 starts with 0xE3).
bool isDigitByte(std::string_view run, std::size_t at) {
  return isAsciiDigit(run[at]) || static_cast<unsigned char>(run[at]) == 0xE0;
}

// True when the groups after the first all hold three digits and the first
// one to three: "12.500", "1 000 000".
bool groupsThousands(const std::vector<std::string_view>& groups) {
  // A lone group has no separator to group it, so it is never a thousands grouping.
  if (groups.size() < 2) return false;
  const std::size_t first = itn::asciiDigits(groups.front()).size();
  if (first == 0 || first > 3) return false;
  return std::all_of(groups.begin() + 1, groups.end(),
                     [](std::string_view g) { return itn::asciiDigits(g).size() == 3 && g.size() == 3; });
}

std::string withoutLeadingZeros(std::string digits) {
  const std::size_t first = digits.find_first_not_of('0');
  // An all-zero string keeps a single "0", so "000" and "0" compare equal.
  return first == std::string::npos ? "0" : digits.substr(first);
}

// What stands between the numbers of one time or date as the
// spoken-to-written routes write them.
constexpr std::string_view kCounters[] = {"\u6642", "\u5E74", "\u6708", "h"};  // 時 年 月

bool isLetter(char32_t c) { return u_isalpha(static_cast<UChar32>(c)) != 0; }

// The month `word` names (1 to 12), or 0.
std::size_t monthOf(std::string_view word, std::span<const std::string_view> months) {
  if (months.empty()) return 0;
  // Trailing punctuation is stripped so that "Mai," still names a month; a final full stop is not
  // in this set and stays, marking an abbreviation.
  while (!word.empty() && std::string_view(",;:!?)\"").find(word.back()) != std::string_view::npos) {
    word.remove_suffix(1);
  }
  const bool abbreviated = word.ends_with('.');
  std::string lower;
  for (const std::string& part : itn::foldedWords(word)) lower += part;
  for (std::size_t m = 0; m < months.size(); ++m) {
    const std::string_view name = months[m];
    // Empty entries in `months` are skipped so they never match.
    if (name.empty()) continue;
    if (lower == name) return m + 1;
    // An abbreviation needs at least three letters and a full stop, and it matches the first month
    // in table order whose name starts with it.
    if (abbreviated && lower.size() >= 3 && name.starts_with(lower)) return m + 1;
  }
  return 0;
}

}  // namespace

WrittenNumber readWritten(std::string_view run) {
  if (run.starts_with('-')) run.remove_prefix(1);
  std::vector<std::string_view> groups;
  std::string marks;
  std::size_t start = 0;
  for (std::size_t at = 0; at < run.size();) {
    if (isDigitByte(run, at)) {
      // The index advances by the digit's byte length: 1 for ASCII and 3 for a Devanagari digit.
      at += isAsciiDigit(run[at]) ? 1 : 3;
      continue;
    }
    // The wave dash 〜 is the only mark of more than one byte.
    const std::size_t length = (static_cast<unsigned char>(run[at]) & 0x80) != 0 ? 3 : 1;
    // The wave dash is recorded as '~' so the mark tests below can work on single chars.
    if (static_cast<unsigned char>(run[at]) == 0xE3) {
      marks += '~';
    } else {
      marks += run[at];
    }
    // Each mark closes the group before it; two marks in a row leave an empty group.
    groups.push_back(run.substr(start, at - start));
    at += length;
    start = at;
  }
  groups.push_back(run.substr(start));
  // Without marks, the whole run is one count piece.
  if (marks.empty()) return {WrittenKind::count, {run}};
  const auto only = [&](std::string_view allowed) { return marks.find_first_not_of(allowed) == std::string::npos; };
  // The colon and slash kinds need every mark to be that one mark: "8:30" is colon, but "8:30/2"
  // falls through to joined.
  if (marks.find(':') != std::string::npos && only(":")) return {WrittenKind::colon, groups};
  if (marks.find('/') != std::string::npos && only("/")) return {WrittenKind::slashed, groups};
  // Any mark other than a point, comma or space, such as the hyphen of "030-1234", makes the run
  // joined.
  if (!only(".,  ")) return {WrittenKind::joined, groups};
  const bool sameMark = marks.find_first_not_of(marks.front()) == std::string::npos;
  // One repeated mark before groups of three digits is a grouped count: "1.000.000".
  if (sameMark && groupsThousands(groups)) return {WrittenKind::count, {run}};
  if (marks.front() == ',' && sameMark && itn::groupsTheIndianWay(run)) return {WrittenKind::count, {run}};
  // "1.384,89": the marks that group, then the other one before decimals.
  const char last = marks.back();
  const std::string_view before = std::string_view(marks).substr(0, marks.size() - 1);
  // The whole part counts as grouped when there is one mark, or when every mark but the last is
  // the same mark, differs from the last and groups thousands. For "3.2.1" the first mark equals
  // the last, so it becomes a series.
  const bool groupedWhole =
      marks.size() == 1 || (before.find_first_not_of(before.front()) == std::string_view::npos &&
                            before.front() != last && groupsThousands({groups.begin(), groups.end() - 1}));
  // A space never marks decimals, so "12 5" stays a series.
  if (last != ' ' && groupedWhole) {
    // This is the offset of the last mark. For "1.384,89": 8 - 2 - 1 = 5, which gives the pieces
    // "1.384" and "89".
    const std::size_t point = run.size() - groups.back().size() - 1;
    return {WrittenKind::decimal, {run.substr(0, point), groups.back()}};
  }
  return {WrittenKind::series, groups};
}

bool WrittenValue::operator==(const WrittenValue& other) const {
  if (joined != other.joined) return false;
  // Two exact values must match digit for digit ("05" is not "5"); if either side is not exact,
  // leading zeros are dropped before comparing.
  if (exact && other.exact) return digits == other.digits;
  return withoutLeadingZeros(digits) == withoutLeadingZeros(other.digits);
}

std::vector<WrittenValue> writtenValues(std::string_view text, std::span<const std::string_view> months) {
  std::vector<WrittenValue> out;
  bool joinNext = false;
  // The text between two runs: its month names, and whether it joins the
  // runs around it.
  const auto between = [&](std::string_view gap) {
    const std::string_view trimmed = unicode::trim(gap);
    // A counter joins the next run only once some value has been emitted: in "6時2分" the gap "時"
    // joins 2 to 6.
    if (!out.empty() && std::find(std::begin(kCounters), std::end(kCounters), trimmed) != std::end(kCounters)) {
      joinNext = true;
      return;
    }
    // Any other gap resets the join, then is cut into words at white space, and each word is
    // checked for a month name.
    joinNext = false;
    for (std::size_t at = 0; at < gap.size();) {
      if (const std::size_t space = unicode::whiteSpaceLengthAt(gap, at)) {
        at += space;
        continue;
      }
      std::size_t end = at;
      while (end < gap.size() && unicode::whiteSpaceLengthAt(gap, end) == 0) ++end;
      if (const std::size_t month = monthOf(gap.substr(at, end - at), months)) {
        // A named month is emitted as its number, joined to the value before it, and it also joins
        // the next run, so the year after a month joins on.
        out.push_back({std::to_string(month), false, true});
        joinNext = true;
      }
      at = end;
    }
  };
  std::size_t at = 0;
  for (const std::string_view run : itn::digitRuns(text, true)) {
    // The offset comes from pointer arithmetic, which needs digitRuns to return views into `text`.
    const auto begin = static_cast<std::size_t>(run.data() - text.data());
    between(text.substr(at, begin - at));
    const WrittenNumber number = readWritten(run);
    // After the first piece, decimals and the minutes of a colon are exact; every piece of a
    // joined run is exact.
    const bool exactAfterFirst = number.kind == WrittenKind::decimal || number.kind == WrittenKind::colon;
    // Two zero decimals are no cents, which a reading need not say ("5,00 €").
    const bool noCents = number.kind == WrittenKind::decimal && number.pieces[1] == "00";
    for (std::size_t i = 0; i < number.pieces.size() - (noCents ? 1 : 0); ++i) {
      const bool exact = number.kind == WrittenKind::joined || (exactAfterFirst && i > 0);
      // The first piece joins only when the gap before it set the flag; later pieces always join
      // their run's first piece.
      out.push_back({itn::asciiDigits(number.pieces[i]), exact, i > 0 || joinNext});
    }
    at = begin + run.size();
  }
  // The text after the last run is scanned too, so a trailing month name still counts.
  between(text.substr(at));
  return out;
}

bool markBetweenWords(std::string_view text) {
  const std::u32string points = unicode::toCodePoints(text);
  // Only inner code points are tested, so a mark at either end never counts; u_isalpha accepts
  // letters of any script.
  for (std::size_t i = 1; i + 1 < points.size(); ++i) {
    const char32_t c = points[i];
    if ((c == '.' || c == ',' || c == ':' || c == '/') && isLetter(points[i - 1]) && isLetter(points[i + 1]))
      return true;
  }
  return false;
}

}  // namespace textnorm::tn
