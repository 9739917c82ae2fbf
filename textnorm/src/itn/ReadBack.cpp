#include "textnorm/src/itn/ReadBack.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>

namespace textnorm::itn {

namespace {

using Units = std::vector<std::string>;

// The byte length of the digit at `at` (ASCII, or Devanagari U+0966 to
// U+096F), 0 when there is none.
std::size_t digitLengthAt(std::string_view text, std::size_t at) {
  if (at >= text.size()) return 0;
  const auto c = static_cast<unsigned char>(text[at]);
  if (c >= '0' && c <= '9') return 1;
  if (c == 0xE0 && at + 2 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0xA5) {
    const auto last = static_cast<unsigned char>(text[at + 2]);
    if (last >= 0xA6 && last <= 0xAF) return 3;
  }
  return 0;
}

constexpr std::string_view kInnerMarks[] = {".", ",", ":", "/", "-", "'", "~", "\u301C"};

// The length of an inner mark at `at` that has a digit right after it; a
// space only where it groups thousands ("1 000 €").
std::size_t innerMarkLengthAt(std::string_view text, std::size_t at, bool spaceGroups = false) {
  if (at < text.size() && text[at] == ' ') {
    if (!spaceGroups) return 0;
    std::size_t digits = 0;
    while (digitLengthAt(text, at + 1 + digits) == 1) ++digits;
    return digits == 3 ? 1 : 0;
  }
  for (std::string_view mark : kInnerMarks) {
    if (text.substr(at).starts_with(mark) && digitLengthAt(text, at + mark.size()) > 0) return mark.size();
  }
  return 0;
}

struct Run {
  std::size_t begin;
  std::size_t end;
};

std::vector<Run> runsOf(std::string_view text, bool spaceGroups) {
  std::vector<Run> runs;
  std::size_t at = 0;
  while (at < text.size()) {
    const bool minus = text[at] == '-' && (at == 0 || text[at - 1] == ' ') && digitLengthAt(text, at + 1) > 0;
    if (!minus && digitLengthAt(text, at) == 0) {
      ++at;
      continue;
    }
    const std::size_t begin = at;
    if (minus) ++at;
    for (;;) {
      if (const std::size_t n = digitLengthAt(text, at)) {
        at += n;
      } else if (const std::size_t m = innerMarkLengthAt(text, at, spaceGroups)) {
        at += m;
      } else {
        break;
      }
    }
    runs.push_back({begin, at});
  }
  return runs;
}

// The numbers of a run between its inner marks ("14:30" 14 and 30); the
// run alone when it has none. Marks that group thousands stay inside a
// number: a space always, a point before a decimal comma ("1.384,89") and a
// comma before a decimal point.
std::vector<std::string_view> piecesOf(std::string_view run) {
  const std::size_t comma = run.rfind(',');
  const std::size_t point = run.rfind('.');
  std::vector<std::string_view> pieces;
  std::size_t at = run.starts_with('-') ? 1 : 0;
  std::size_t start = at;
  while (at < run.size()) {
    if (const std::size_t n = digitLengthAt(run, at)) {
      at += n;
      continue;
    }
    const bool grouping = run[at] == ' ' || (run[at] == '.' && comma != std::string_view::npos && comma > at) ||
                          (run[at] == ',' && point != std::string_view::npos && point > at);
    if (!grouping) {
      pieces.push_back(run.substr(start, at - start));
      start = at + innerMarkLengthAt(run, at, true);
    }
    at += innerMarkLengthAt(run, at, true);
  }
  pieces.push_back(run.substr(start));
  return pieces;
}

// A character that ends the written word around a run: white space, or a
// character of the scripts that do not space their words.
bool endsToken(std::string_view text, std::size_t at) {
  if (unicode::whiteSpaceLengthAt(text, at) > 0) return true;
  const auto c = static_cast<unsigned char>(text[at]);
  return c >= 0xE3 && c <= 0xEF;  // U+3000 and up: CJK marks, kana, ideographs
}

std::string_view tokenAround(std::string_view text, Run run) {
  std::size_t begin = run.begin;
  while (begin > 0 && !endsToken(text, begin - 1) && (text[begin - 1] & 0xC0) != 0x80) --begin;
  while (begin > 0 && (text[begin - 1] & 0xC0) == 0x80) --begin;  // never start inside a character
  if (begin > 0 && endsToken(text, begin)) begin = run.begin;
  std::size_t end = run.end;
  while (end < text.size() && !endsToken(text, end)) ++end;
  return text.substr(begin, end - begin);
}

// How far past the last number read back the next one is looked for: a
// number is said where the text copied around it puts it, so the search
// never needs to cross a long text (which would make its cost grow with the
// square of its length).
constexpr std::size_t kReach = 256;

// Where the units of `reading` first occur in `said` at or after `from`,
// starting at most kReach units after it.
std::optional<std::size_t> find(const Units& said, const Units& reading, std::size_t from) {
  if (reading.empty() || reading.size() > said.size()) return std::nullopt;
  const std::size_t last = std::min(said.size() - reading.size(), from + kReach);
  for (std::size_t at = from; at <= last; ++at) {
    if (std::equal(reading.begin(), reading.end(), said.begin() + static_cast<std::ptrdiff_t>(at))) return at;
  }
  return std::nullopt;
}

// The earliest place of any reading of `run` in `said` from `from`, the
// longest reading there; nothing when no reading is among the words.
std::optional<std::pair<std::size_t, std::size_t>> placeReadings(const Units& said, std::size_t from,
                                                                 const std::vector<std::string>& readings,
                                                                 const SpokenForms& forms) {
  std::optional<std::pair<std::size_t, std::size_t>> best;
  for (const std::string& reading : readings) {
    const Units units = forms.units(reading);
    const std::optional<std::size_t> at = find(said, units, from);
    if (!at) continue;
    const std::size_t end = *at + units.size();
    if (!best || *at < best->first || (*at == best->first && end > best->second)) best = std::pair{*at, end};
  }
  return best;
}

std::optional<std::pair<std::size_t, std::size_t>> place(const Units& said, std::size_t from, std::string_view run,
                                                         std::string_view token, const SpokenForms& forms) {
  return placeReadings(said, from, forms.readings(run, token), forms);
}

void cover(std::vector<bool>& covered, std::pair<std::size_t, std::size_t> found) {
  std::fill(covered.begin() + static_cast<std::ptrdiff_t>(found.first),
            covered.begin() + static_cast<std::ptrdiff_t>(found.second), true);
}

// The place of a fraction's denominator: its reading with the last word
// begun by its stem ("quatorze" in "quatorzièmes", "dix sept" in "dix
// septièmes"), or its part's name.
std::optional<std::pair<std::size_t, std::size_t>> placeDenominator(const Units& said, std::size_t from,
                                                                    std::string_view piece, const SpokenForms& forms) {
  std::vector<Units> stems;
  for (const std::string& reading : forms.readings(piece, piece)) {
    Units units = forms.units(reading);
    if (units.empty()) continue;
    // The ending takes the place of a last "e" and turns an "f" ("neuvième").
    if (units.back().size() >= 4 && (units.back().ends_with('e') || units.back().ends_with('f'))) {
      units.back().pop_back();
    }
    stems.push_back(std::move(units));
  }
  const std::optional<std::int64_t> value = plainValue(piece);
  for (const auto& [denominator, name] : forms.partNames) {
    if (value == denominator) stems.push_back({std::string(name)});
  }
  for (std::size_t at = from; at < said.size() && at <= from + kReach; ++at) {
    for (const Units& stem : stems) {
      const std::size_t n = stem.size();
      if (at + n > said.size() || stem.back().size() < 3) continue;
      if (!std::equal(stem.begin(), stem.end() - 1, said.begin() + static_cast<std::ptrdiff_t>(at))) continue;
      if (said[at + n - 1].starts_with(stem.back())) return std::pair{at, at + n};
    }
  }
  return std::nullopt;
}

bool placePieces(const Units& said, std::size_t& from, const std::vector<std::string_view>& pieces, bool fraction,
                 std::vector<bool>& covered, const SpokenForms& forms) {
  std::vector<bool> marked = covered;
  std::size_t at = from;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const std::string_view piece = pieces[i];
    const bool denominator = fraction && i + 1 == pieces.size();
    const auto found = denominator ? placeDenominator(said, at, piece, forms) : place(said, at, piece, piece, forms);
    if (!found) return false;
    cover(marked, *found);
    at = found->second;
  }
  covered = std::move(marked);
  from = at;
  return true;
}

// Each piece by one of its readings, in order, words between them.
bool placeEachReading(const Units& said, std::size_t& from, const std::vector<std::vector<std::string>>& pieces,
                      std::vector<bool>& covered, const SpokenForms& forms) {
  if (pieces.size() < 2) return false;
  std::vector<bool> marked = covered;
  std::size_t at = from;
  for (const std::vector<std::string>& readings : pieces) {
    const auto found = placeReadings(said, at, readings, forms);
    if (!found && std::find(readings.begin(), readings.end(), std::string()) != readings.end()) continue;
    if (!found) return false;
    cover(marked, *found);
    at = found->second;
  }
  covered = std::move(marked);
  from = at;
  return true;
}

bool saysClockWord(const Units& said, const SpokenForms& forms) {
  return std::any_of(said.begin(), said.end(), [&](const std::string& unit) {
    return std::find(forms.clockWords.begin(), forms.clockWords.end(), unit) != forms.clockWords.end();
  });
}

// The hour of a time said with a clock word: the hour itself or the one
// after it, on either half of the day.
bool placeHour(const Units& said, std::size_t& from, std::string_view hourDigits, std::vector<bool>& covered,
               const SpokenForms& forms) {
  const std::optional<std::int64_t> hour = plainValue(hourDigits);
  if (!hour || *hour > 24) return false;
  for (std::int64_t h : {*hour, *hour + 1, *hour % 12, (*hour + 1) % 12, (*hour + 1) % 24}) {
    const std::string digits = std::to_string(h == 0 ? 12 : h);
    if (const auto found = place(said, from, digits, digits, forms)) {
      cover(covered, *found);
      from = found->second;
      return true;
    }
  }
  return false;
}

// The text right before `at` and right after it, a few words or characters
// of it (the units beside a run), so that a long text costs no more per run
// than a short one. A word cut at the window's far end is dropped.
constexpr std::size_t kBeside = 96;

std::string_view besideBefore(std::string_view text, std::size_t at) {
  if (at <= kBeside) return text.substr(0, at);
  std::size_t begin = at - kBeside;
  while (begin < at && (static_cast<unsigned char>(text[begin]) & 0xC0) == 0x80) ++begin;
  const std::size_t space = text.find(' ', begin);
  if (space != std::string_view::npos && space < at) begin = space;
  return text.substr(begin, at - begin);
}

std::string_view besideAfter(std::string_view text, std::size_t at) {
  if (text.size() - at <= kBeside) return text.substr(at);
  std::size_t end = at + kBeside;
  while (end > at && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  const std::size_t space = text.rfind(' ', end);
  if (space != std::string_view::npos && space > at) end = space;
  return text.substr(at, end - at);
}

// True when the run's whole part holds a million or more and a scale word
// follows it in the written text: a count that already holds a scale of its
// own cannot take another.
bool scaledPastItsCount(std::string_view written, Run r, const SpokenForms& forms) {
  if (forms.isScale == nullptr) return false;
  const Units after = forms.units(besideAfter(written, r.end));
  if (after.empty() || !forms.isScale(after.front())) return false;
  const std::string whole = asciiDigits(piecesOf(written.substr(r.begin, r.end - r.begin)).front());
  const std::size_t first = whole.find_first_not_of('0');
  return first != std::string::npos && whole.size() - first > 6;
}

// Checks the runs of `written` against the units `said`, marking the
// units they read back to; the place after the last one, or nothing.
bool placeRuns(const Units& said, std::string_view written, const std::vector<Run>& runs, std::vector<bool>& covered,
               const SpokenForms& forms) {
  std::size_t from = 0;
  for (const Run& r : runs) {
    const std::string_view run = written.substr(r.begin, r.end - r.begin);
    const std::string_view token = tokenAround(written, r);
    if (scaledPastItsCount(written, r, forms)) return false;
    if (const auto whole = place(said, from, run, token, forms)) {
      cover(covered, *whole);
      from = whole->second;
      continue;
    }
    // A run of several numbers (a time, an amount with its cents) may be
    // said number by number, with words between them.
    if (forms.pieceReadings != nullptr) {
      if (!placeEachReading(said, from, forms.pieceReadings(run, token), covered, forms)) return false;
      continue;
    }
    const std::vector<std::string_view> pieces = piecesOf(run);
    const bool fraction = pieces.size() == 2 && run.find('/') != std::string_view::npos;
    if (pieces.size() > 1 && placePieces(said, from, pieces, fraction, covered, forms)) continue;
    if (!saysClockWord(said, forms)) return false;
    // The hour, written alone ("7 h 45") or before its minutes ("02:30").
    if (pieces.size() == 1 || run.find(':') != std::string_view::npos) {
      if (placeHour(said, from, pieces.front(), covered, forms)) continue;
    }
    // Minutes that the clock word gave.
    const std::optional<std::int64_t> minutes = plainValue(run);
    if (!minutes || (*minutes != 15 && *minutes != 30 && *minutes != 45)) return false;
  }
  return true;
}

bool noNumeralLeft(const Units& said, const std::vector<bool>& covered, const SpokenForms& forms) {
  for (std::size_t i = 0; i < said.size(); ++i) {
    if (!covered[i] && forms.isNumeral(said[i])) return false;
  }
  return true;
}

bool isJoiner(const std::string& unit, const SpokenForms& forms) {
  return std::find(forms.joiners.begin(), forms.joiners.end(), unit) != forms.joiners.end();
}

// True when the units next to a span (beyond a joiner) are no numerals:
// the number said does not go on past what was written.
bool standsAlone(const Units& before, const Units& after, const SpokenForms& forms) {
  if (!before.empty()) {
    const std::size_t last = before.size() - 1;
    if (forms.isNumeral(before[last])) return false;
    if (last > 0 && isJoiner(before[last], forms) && forms.isNumeral(before[last - 1])) return false;
  }
  if (!after.empty()) {
    if (forms.isNumeral(after[0])) return false;
    if (after.size() > 1 && isJoiner(after[0], forms) && forms.isNumeral(after[1])) return false;
  }
  return true;
}

struct Aligned {
  Run run;   // in the written text
  Run said;  // the part of the spoken text it replaced
};

// Lines the written text up with the spoken one: the text between runs is
// copied, so each stretch of it is found in the spoken text in turn.
std::optional<std::vector<Aligned>> align(std::string_view spoken, std::string_view written,
                                          const std::vector<Run>& runs) {
  if (!spoken.starts_with(written.substr(0, runs.front().begin))) return std::nullopt;
  std::vector<Aligned> aligned;
  std::size_t at = runs.front().begin;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const std::size_t copiedEnd = i + 1 < runs.size() ? runs[i + 1].begin : written.size();
    const std::string_view copied = written.substr(runs[i].end, copiedEnd - runs[i].end);
    std::size_t end = 0;
    if (i + 1 == runs.size()) {
      if (!spoken.ends_with(copied) || spoken.size() - copied.size() <= at) return std::nullopt;
      end = spoken.size() - copied.size();
    } else {
      if (copied.empty()) return std::nullopt;
      end = spoken.find(copied, at + 1);
      if (end == std::string_view::npos) return std::nullopt;
    }
    aligned.push_back({runs[i], {at, end}});
    at = end + copied.size();
  }
  return aligned;
}

// What stands beside the run in the written text: a numeral left as said
// there means the number was written only in part.
bool nothingSaidBeside(std::string_view written, Run run, const SpokenForms& forms) {
  const bool spaceBefore = run.begin > 0 && written[run.begin - 1] == ' ';
  const bool spaceAfter = run.end < written.size() && written[run.end] == ' ';
  const Units before = forms.spaceParts && spaceBefore ? Units{} : forms.units(besideBefore(written, run.begin));
  const Units after = forms.spaceParts && spaceAfter ? Units{} : forms.units(besideAfter(written, run.end));
  return standsAlone(before, after, forms);
}

bool spanReadsBack(std::string_view spoken, Run said, std::string_view written, Run run, const SpokenForms& forms) {
  const Units units = forms.units(spoken.substr(said.begin, said.end - said.begin));
  std::vector<bool> covered(units.size(), false);
  if (!placeRuns(units, written, {run}, covered, forms)) return false;
  if (!noNumeralLeft(units, covered, forms)) return false;
  return nothingSaidBeside(written, run, forms);
}

// True when no numeral that goes on a number the runs were placed on
// (right beside it, or beyond a joiner) is left uncovered: digits written
// for 二十 of 二十三 are only half of what was said.
bool wholeNumbersCovered(const Units& said, const std::vector<bool>& covered, const SpokenForms& forms) {
  auto numeralLeft = [&](std::size_t at) { return !covered[at] && forms.isNumeral(said[at]); };
  for (std::size_t i = 0; i < said.size(); ++i) {
    if (!covered[i]) continue;
    const bool first = i == 0 || !covered[i - 1];
    const bool last = i + 1 == said.size() || !covered[i + 1];
    if (first && i > 0) {
      if (numeralLeft(i - 1)) return false;
      if (i > 1 && isJoiner(said[i - 1], forms) && numeralLeft(i - 2)) return false;
    }
    if (last && i + 1 < said.size()) {
      if (numeralLeft(i + 1)) return false;
      if (i + 2 < said.size() && isJoiner(said[i + 1], forms) && numeralLeft(i + 2)) return false;
    }
  }
  return true;
}

}  // namespace

bool groupsTheIndianWay(std::string_view run) {
  std::vector<std::size_t> groups{0};
  for (std::size_t i = 0; i < run.size();) {
    if (const std::size_t n = digitLengthAt(run, i)) {
      ++groups.back();
      i += n;
    } else if (run[i] == ',') {
      groups.push_back(0);
      ++i;
    } else {
      return false;
    }
  }
  if (groups.size() < 3 || groups.front() == 0 || groups.front() > 2 || groups.back() != 3) return false;
  return std::all_of(groups.begin() + 1, groups.end() - 1, [](std::size_t g) { return g == 2; });
}

std::optional<std::int64_t> plainValue(std::string_view run) {
  // Only marks that group by threes are taken out: "1,000", "1 000" and
  // "1.000", but not "3,5".
  std::vector<std::size_t> groups{0};
  char grouping = 0;
  for (std::size_t i = 0; i < run.size();) {
    if (const std::size_t n = digitLengthAt(run, i)) {
      ++groups.back();
      i += n;
    } else if (run[i] == ',' || run[i] == ' ' || run[i] == '.') {
      if (grouping != 0 && run[i] != grouping) return std::nullopt;
      grouping = run[i];
      groups.push_back(0);
      ++i;
    } else {
      return std::nullopt;
    }
  }
  if (groups.size() > 1 && !(grouping == ',' && groupsTheIndianWay(run))) {
    if (groups.front() == 0 || groups.front() > 3) return std::nullopt;
    for (std::size_t g = 1; g < groups.size(); ++g) {
      if (groups[g] != 3) return std::nullopt;
    }
  }
  const std::string digits = asciiDigits(run);
  if (digits.empty() || digits.size() > 18) return std::nullopt;
  std::int64_t value = 0;
  for (char d : digits) value = value * 10 + (d - '0');
  return value;
}

std::string asciiDigits(std::string_view run) {
  std::string out;
  for (std::size_t i = 0; i < run.size();) {
    const std::size_t n = digitLengthAt(run, i);
    if (n == 1) out += run[i];
    if (n == 3) out += static_cast<char>('0' + (static_cast<unsigned char>(run[i + 2]) - 0xA6));
    i += n > 0 ? n : 1;
  }
  return out;
}

std::string withAsciiDigits(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    if (digitLengthAt(text, i) == 3) {
      out += asciiDigits(text.substr(i, 3));
      i += 3;
    } else {
      out += text[i++];
    }
  }
  return out;
}

std::vector<std::string_view> digitRuns(std::string_view text, bool spaceGroups) {
  std::vector<std::string_view> out;
  for (const Run& r : runsOf(text, spaceGroups)) out.push_back(text.substr(r.begin, r.end - r.begin));
  return out;
}

bool readsBack(std::string_view spoken, std::string_view written, const SpokenForms& forms) {
  const std::vector<Run> runs = runsOf(written, forms.spaceGroups);
  if (runs.empty()) return true;
  const Units said = forms.units(spoken);
  std::vector<bool> covered(said.size(), false);
  return placeRuns(said, written, runs, covered, forms) && noNumeralLeft(said, covered, forms);
}

std::string keepWhatReadsBack(std::string_view spoken, std::string_view written, const SpokenForms& forms) {
  const std::vector<Run> runs = runsOf(written, forms.spaceGroups);
  if (runs.empty()) return std::string(written);
  const std::optional<std::vector<Aligned>> aligned = align(spoken, written, runs);
  if (!aligned) {
    // Each run must still stand for a whole number said: none of its
    // numerals left as words beside the digits, in either text.
    const Units said = forms.units(spoken);
    std::vector<bool> covered(said.size(), false);
    const bool whole = placeRuns(said, written, runs, covered, forms) && wholeNumbersCovered(said, covered, forms) &&
                       std::all_of(runs.begin(), runs.end(),
                                   [&](const Run& r) { return nothingSaidBeside(written, r, forms); });
    return whole ? std::string(written) : std::string(spoken);
  }
  std::string out;
  std::size_t copiedFrom = 0;
  for (const Aligned& a : *aligned) {
    out += written.substr(copiedFrom, a.run.begin - copiedFrom);
    if (spanReadsBack(spoken, a.said, written, a.run, forms)) {
      out += written.substr(a.run.begin, a.run.end - a.run.begin);
    } else {
      out += spoken.substr(a.said.begin, a.said.end - a.said.begin);
    }
    copiedFrom = a.run.end;
  }
  out += written.substr(copiedFrom);
  return out;
}

std::vector<std::string> readingsWith(const Readers& readers, std::string_view run, std::string_view token) {
  std::vector<std::string> out;
  if (const std::optional<std::int64_t> value = plainValue(run)) {
    out.push_back(readers.count(*value));
    if (readers.year != nullptr && *value >= 1000 && *value <= 2999) {
      out.push_back(readers.year(static_cast<std::uint32_t>(*value)));
    }
    if (!readers.hundred.empty() && *value >= 1100 && *value <= 1999 && *value % 1000 >= 100) {
      std::string inHundreds = readers.count(*value / 100) + " " + std::string(readers.hundred);
      if (*value % 100 != 0) inHundreds += " " + readers.count(*value % 100);
      out.push_back(std::move(inHundreds));
    }
  }
  if (run.find_first_of(",.:/") == std::string_view::npos) out.push_back(readers.digits(asciiDigits(run)));
  // Plain digits read as the count already gives them.
  const std::optional<std::int64_t> plain = plainValue(run);
  const bool onlyDigits = plain && std::to_string(*plain) == run;
  for (Reader reader : onlyDigits ? std::vector<Reader>{} : readers.ofRun) {
    if (std::optional<std::string> reading = reader(run)) out.push_back(std::move(*reading));
  }
  // The written word is the run alone where nothing is written around it.
  for (Reader reader : token == run ? std::vector<Reader>{} : readers.ofToken) {
    if (std::optional<std::string> reading = reader(token)) out.push_back(std::move(*reading));
  }
  return out;
}

std::unordered_set<std::string> scaleUnits(const Readers& readers,
                                           std::vector<std::string> (*units)(std::string_view),
                                           bool (*isNumeral)(std::string_view)) {
  std::unordered_set<std::string> set;
  // From a million to the largest scale a 64-bit count holds (10^18).
  for (std::int64_t scale = 1'000'000;; scale *= 1000) {
    for (std::int64_t count : {scale, 2 * scale}) {
      for (std::string& unit : units(readers.count(count))) {
        if (!isNumeral(unit)) set.insert(std::move(unit));
      }
    }
    if (scale > std::numeric_limits<std::int64_t>::max() / 1000) break;
  }
  return set;
}

std::unordered_set<std::string> numeralUnits(const Readers& readers,
                                             std::vector<std::string> (*units)(std::string_view),
                                             std::initializer_list<std::string_view> joiningWords) {
  std::unordered_set<std::string> set;
  for (std::int64_t n = 0; n <= 1000; ++n) {
    for (std::string& unit : units(readers.count(n))) set.insert(std::move(unit));
  }
  for (std::string_view word : joiningWords) set.erase(std::string(word));
  return set;
}

}  // namespace textnorm::itn
