#include "textnorm/src/itn/en/SpanEvidence.h"
#include "textnorm/src/itn/en/Taggers.h"
#include "textnorm/src/text/TextEdits.h"
#include "textnorm/src/unicode/CaseMapping.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <algorithm>
#include <array>
#include <span>

namespace textnorm::itn::en::time {

namespace {

// Tested at the end of the text in this order; spaced forms first.
constexpr std::array<std::string_view, 10> kZones{"g m t", "gmt", "e s t", "est", "p s t",
                                                  "pst",   "c s t", "cst", "m s t", "mst"};

struct Marker {
  std::string_view spoken;
  std::string_view written;  // empty: read from the letters as typed
};

constexpr std::array<Marker, 7> kMarkers{{
    {" a m", ""},
    {" am", ""},
    {" p m", ""},
    {" pm", ""},
    {" in the morning", "a.m."},
    {" in the afternoon", "p.m."},
    {" in the evening", "p.m."},
}};

constexpr std::array<std::string_view, 12> kHourWords{"one", "two",   "three", "four",   "five",   "six",
                                                      "seven", "eight", "nine", "ten", "eleven", "twelve"};
constexpr std::array<std::string_view, 4> kTens{"twenty", "thirty", "forty", "fifty"};
constexpr std::array<std::string_view, 9> kUnits{"one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};

template <std::size_t N>
bool isOneOf(const std::array<std::string_view, N>& list, std::string_view word) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

std::optional<Value> cardinalValue(std::string_view text) { return cardinal::words_to_number(text); }

// No clock hour past 24 is written, and none before 1 where an hour is
// counted back ("ten to one" is 12:50).
bool isClockHour(const std::optional<Value>& h) { return h && *h >= 0 && *h <= 24; }
bool isCountedHour(const std::optional<Value>& h) { return h && *h >= 1 && *h <= 24; }
Value hourBefore(Value h) { return h == 1 ? 12 : h - 1; }

// The meridiem of a marker typed as `typed`: capitals when every letter of
// it is a capital.
std::string writtenMeridiem(std::string_view typed) {
  bool anyLetter = false;
  bool allCapitals = true;
  for (char c : typed) {
    if (c >= 'a' && c <= 'z') {
      anyLetter = true;
      allCapitals = false;
    } else if (c >= 'A' && c <= 'Z') {
      anyLetter = true;
    }
  }
  const bool morning = typed.find_first_of("aA") != std::string_view::npos;
  if (anyLetter && allCapitals) return morning ? "A.M." : "P.M.";
  return morning ? "a.m." : "p.m.";
}

struct Clock {
  std::string_view s;         // lower case, marker and zone removed
  std::string_view typed;     // the trimmed text as typed
  std::string meridiem;
  std::string zone;
  // Whether an hour said with its minutes and nothing else ("ten thirty",
  // "ten to five") is a time here: on its own, or where the words around it
  // say so. In a sentence a bare pair is as often a count.
  bool bare = true;
  // Whether "at" before it says a time follows ("at thirteen fifty eight"):
  // only then is an hour past twelve read as one, as a bare "thirteen fifty
  // eight" is as often a count or a year.
  bool cued = false;

  std::string at(Value h, Value m) const { return format_time(h, m, meridiem, zone); }
  bool marked() const { return !meridiem.empty() || !zone.empty(); }
};

// "ten past nine", "five minutes past six": minutes after an hour, by fives
// unless the word "minutes" is said; bare only where a time is asked for
// ("it's ten past nine"), as "ten to five" is.
std::optional<std::string> minutesPast(const Clock& c) {
  const std::size_t at = c.s.find(" past ");
  if (at == std::string_view::npos || c.s.find(" past ", at + 1) != std::string_view::npos) return std::nullopt;
  const std::optional<Value> h = cardinalValue(c.s.substr(at + 6));
  if (!isCountedHour(h)) return std::nullopt;
  std::string_view minutes = c.s.substr(0, at);
  for (std::string_view unit : {" min", " mins", " minute", " minutes"}) minutes = edit::stripSuffixes(minutes, unit);
  const bool saidMinutes = minutes.size() != at;
  const std::optional<Value> m = cardinalValue(minutes);
  if (!m || *m < 1 || *m > 59) return std::nullopt;
  if (!saidMinutes && (*m % 5 != 0 || (!c.bare && !c.marked()))) return std::nullopt;
  return c.at(*h, *m);
}

std::optional<std::string> pastTheHour(const Clock& c) {
  for (const auto& [phrase, minute] : {std::pair<std::string_view, Value>{"quarter past ", 15}, {"half past ", 30}}) {
    if (!c.s.starts_with(phrase)) continue;
    const std::optional<Value> h = cardinalValue(edit::stripPrefixes(c.s, phrase));
    if (isClockHour(h)) return c.at(*h, minute);
    return std::nullopt;
  }
  return minutesPast(c);
}

std::optional<std::string> oclock(const Clock& c) {
  if (!c.s.ends_with(" o'clock") && !c.s.ends_with(" oclock")) return std::nullopt;
  const std::optional<Value> h = cardinalValue(edit::stripSuffixes(edit::stripSuffixes(c.s, " o'clock"), " oclock"));
  if (!isClockHour(h)) return std::nullopt;
  return c.at(*h, 0);
}

std::optional<std::string> minutesTo(const Clock& c) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t at = c.s.find(" to "); at != std::string_view::npos; at = c.s.find(" to ", start)) {
    pieces.push_back(c.s.substr(start, at - start));
    start = at + 4;
  }
  pieces.push_back(c.s.substr(start));
  if (pieces.size() != 2) return std::nullopt;
  const std::optional<Value> h = cardinalValue(pieces[1]);
  if (!isCountedHour(h)) return std::nullopt;
  std::string_view minutes = pieces[0];
  for (std::string_view unit : {" min", " mins", " minute", " minutes"}) minutes = edit::stripSuffixes(minutes, unit);
  // Without the word "minutes" the minutes before an hour go by fives ("ten
  // to five", "twenty five to six"): "one to ten" counts, it tells no time.
  const bool saidMinutes = minutes.size() != pieces[0].size();
  if (const std::optional<Value> m = cardinalValue(minutes)) {
    if (*m < 1 || *m > 59) return std::nullopt;
    if (!saidMinutes && (*m % 5 != 0 || (!c.bare && !c.marked()))) return std::nullopt;
    return c.at(hourBefore(*h), 60 - *m);
  }
  // "meet at ten to five pm": the words before the minutes stay as typed.
  if (!c.marked()) return std::nullopt;
  const std::vector<std::string_view> words = unicode::splitWhiteSpace(minutes);
  if (words.size() < 2) return std::nullopt;
  const std::optional<Value> m = cardinalValue(words.back());
  if (!m || *m < 1 || *m > 59 || (!saidMinutes && *m % 5 != 0)) return std::nullopt;
  const std::vector<std::string_view> typed = unicode::splitWhiteSpace(c.typed);
  const std::size_t kept = std::min(words.size() - 1, typed.size());
  return edit::join(std::span(typed).first(kept), " ") + " " + c.at(hourBefore(*h), 60 - *m);
}

// An hour of the 24-hour clock past twelve said in one word, after "at" and
// with no meridiem: "thirteen" to "eighteen". From "nineteen" on the same
// words have a year's shape ("at nineteen fifty prices"), which nothing
// here tells from a time.
std::optional<Value> clockHourPastTwelve(const Clock& c, std::string_view word) {
  if (!c.cued || c.marked()) return std::nullopt;
  const std::optional<Value> h = cardinalValue(word);
  if (!h || *h < 13 || *h > 18) return std::nullopt;
  return h;
}

std::optional<std::string> hourAndMinute(const Clock& c) {
  const std::vector<std::string_view> words = unicode::splitWhiteSpace(c.s);
  if (words.empty()) return std::nullopt;
  if (words.size() == 1) {
    if (!c.marked()) return std::nullopt;
    const std::optional<Value> h = cardinalValue(words[0]);
    if (!isCountedHour(h)) return std::nullopt;
    return c.at(*h, 0);
  }
  const auto hourWord = std::find(kHourWords.begin(), kHourWords.end(), words[0]);
  std::optional<Value> h;
  if (hourWord != kHourWords.end()) h = hourWord - kHourWords.begin() + 1;
  if (!h) h = clockHourPastTwelve(c, words[0]);
  if (!h) return std::nullopt;
  const std::span<const std::string_view> minutes = std::span(words).subspan(1);
  std::optional<Value> m;
  if (minutes.size() == 1) {
    // Minutes below ten are said with "oh" ("five oh five"): "five five" is
    // no time.
    m = cardinalValue(minutes[0]);
    if (m && (*m < 10 || *m >= 60)) return std::nullopt;
  } else if (minutes.size() == 2) {
    if (minutes[0] == "o" || minutes[0] == "oh") {
      m = cardinalValue(minutes[1]);
      if (m && *m >= 10) return std::nullopt;
    } else if (isOneOf(kTens, minutes[0]) && isOneOf(kUnits, minutes[1])) {
      m = cardinalValue(std::string(minutes[0]) + " " + std::string(minutes[1]));
    }
  }
  if (!m || (!c.bare && !c.marked())) return std::nullopt;
  return c.at(*h, *m);
}

std::string twoDigits(Value v) {
  std::string text = int128::toDecimal(v);
  if (text.size() < 2) text.insert(0, "0");
  return text;
}

}  // namespace

std::string format_time(Value hour, Value minute, std::string_view meridiem, std::string_view zone) {
  std::string out = twoDigits(hour) + ":" + twoDigits(minute);
  if (!meridiem.empty()) out.append(" ").append(meridiem);
  if (!zone.empty()) out.append(" ").append(zone);
  return out;
}

namespace {

// Every form of a clock time; a bare hour and minutes only when `bare`.
std::optional<std::string> readClock(std::string_view text, bool bare, bool cued = false) {
  const std::string_view t = unicode::trim(text);
  const unicode::LowerCased lowered(t);
  std::string_view s = lowered.text();
  Clock clock{{}, t, {}, {}, bare, cued};
  for (std::string_view zone : kZones) {
    const bool spaced = zone.find(' ') != std::string_view::npos;
    if (s.size() < 3 || (s.size() < 5 && spaced) || !s.ends_with(zone)) continue;
    const std::size_t from = lowered.source(s.size() - zone.size());
    for (char ch : t.substr(from)) {
      if (ch != ' ') clock.zone += ch;
    }
    s = unicode::trim(s.substr(0, s.size() - zone.size()));
    break;
  }
  for (const Marker& marker : kMarkers) {
    if (!s.ends_with(marker.spoken)) continue;
    const std::size_t start = s.size() - marker.spoken.size();
    if (marker.written.empty()) {
      const std::size_t from = lowered.source(start);
      clock.meridiem = writtenMeridiem(t.substr(from, lowered.source(s.size()) - from));
    } else {
      clock.meridiem = marker.written;
    }
    s = unicode::trim(s.substr(0, start));
    break;
  }
  // "a quarter past four" is the time "quarter past four" is, its article
  // with it.
  if (s.starts_with("a quarter past ") || s.starts_with("a quarter to ")) s.remove_prefix(2);
  clock.s = s;
  if (std::optional<std::string> answer = pastTheHour(clock)) return answer;
  if (std::optional<std::string> answer = oclock(clock)) return answer;
  if (s.starts_with("quarter to ")) {
    const std::optional<Value> h = cardinalValue(edit::stripPrefixes(s, "quarter to "));
    if (!h) return hourAndMinute(clock);
    if (isCountedHour(h)) return clock.at(hourBefore(*h), 45);
  }
  if (s.find(" to ") != std::string_view::npos) {
    if (std::optional<std::string> answer = minutesTo(clock)) return answer;
  }
  return hourAndMinute(clock);
}

// Words before a clock time that say it is one: "at ten thirty", "until
// two fifty". "from" and "between" begin a span of time, or of anything.
constexpr std::array<std::string_view, 11> kTimeCues{"at",    "by",     "around", "until", "till", "til",
                                                     "before", "after", "since",  "from",  "between"};
// What joins the two ends of a span of time.
constexpr std::array<std::string_view, 5> kSpanJoiners{" to ", " and ", " until ", " till ", " through "};
// Words after a bare hour and minutes that say it is a time.
constexpr std::array<std::string_view, 5> kTimeWordsAfter{"tonight", "today", "tomorrow", "yesterday", "sharp"};

// An hour alone at one end of a span whose other end is a clock time
// ("from ten thirty to eleven").
std::optional<std::string> hourAlone(std::string_view text) {
  const std::string lower = unicode::toLowerFull(unicode::trim(text));
  const auto hour = std::find(kHourWords.begin(), kHourWords.end(), lower);
  if (hour == kHourWords.end()) return std::nullopt;
  return format_time(hour - kHourWords.begin() + 1, 0, "", "");
}

// A clock time or a span of two after a cue word, the cue as typed: "at
// 10:30", "from 09:15 to 10:30". Nothing when the first word is no cue.
std::optional<std::string> cuedClock(std::string_view text) {
  const std::string_view t = unicode::trim(text);
  std::size_t space = t.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  std::string_view cue = t.substr(0, space);
  std::string lowerCue = edit::asciiLower(cue);
  // "it's one thirty", "it is ten to five": the hour a clock shows.
  const std::string lowerText = edit::asciiLower(t);
  for (std::string_view saysTheHour : {"it's ", "it is ", "it was "}) {
    if (!lowerText.starts_with(saysTheHour)) continue;
    space = saysTheHour.size() - 1;
    cue = t.substr(0, space);
    lowerCue = "at";
    break;
  }
  if (!isOneOf(kTimeCues, lowerCue)) return std::nullopt;
  const std::string_view rest = unicode::trim(t.substr(space + 1));
  const std::string lowerRest = edit::asciiLower(rest);
  const bool span = lowerCue == "from" || lowerCue == "between";
  for (std::string_view joiner : kSpanJoiners) {
    const std::size_t at = lowerRest.find(joiner);
    if (at == std::string::npos || lowerRest.find(joiner, at + 1) != std::string::npos) continue;
    const std::string_view left = rest.substr(0, at);
    const std::string_view right = rest.substr(at + joiner.size());
    std::optional<std::string> start = readClock(left, true);
    std::optional<std::string> end = readClock(right, true);
    if (start && !end) end = hourAlone(right);
    if (end && !start) start = hourAlone(left);
    if (start && end) return std::string(cue) + " " + *start + std::string(joiner) + *end;
    // "from nine to five", "between two and three": a span, of what the
    // words do not say.
    if (span) return std::nullopt;
  }
  if (span && lowerRest.find(" to ") != std::string::npos) return std::nullopt;
  // Only "at" cues an hour past twelve: after "until", "since" or "around"
  // the same words are as often a year ("until nineteen thirty three").
  const std::optional<std::string> clock = readClock(rest, true, lowerCue == "at");
  if (!clock) return std::nullopt;
  return std::string(cue) + " " + *clock;
}

}  // namespace

std::optional<std::string> parse(std::string_view text) {
  if (std::optional<std::string> answer = cuedClock(text)) return answer;
  return readClock(text, true);
}

std::optional<std::string> parse_in_sentence(std::string_view span, std::string_view following) {
  const std::string next = unicode::toLowerFull(following);
  std::optional<std::string> answer = cuedClock(span);
  if (!answer) answer = readClock(span, isOneOf(kTimeWordsAfter, next));
  if (!answer || next.empty()) return answer;
  // "at two fifty dollars", "five to ten minutes": an amount, a measure.
  const std::string_view t = unicode::trim(span);
  const std::size_t space = t.find(' ');
  const std::string_view rest = space == std::string_view::npos ? t : t.substr(space + 1);
  for (std::string_view quantity : {t, rest}) {
    const std::string withNext = std::string(quantity) + " " + next;
    if (money::parse(withNext) || measure::parse(withNext)) return std::nullopt;
  }
  // "until ten to twenty percent", "until ten to twelve people arrive": the
  // ends of a range of an amount, a measure or a count, whose unit or noun
  // only the last end says. A clock said otherwise keeps the days it
  // repeats on ("at nine thirty mondays").
  const std::string counted = "two " + next;
  if (money::parse(counted) || measure::parse(counted)) return std::nullopt;
  const bool range = unicode::toLowerFull(t).find(" to ") != std::string::npos;
  if (range && evidence::is_plural_noun(next)) return std::nullopt;
  return answer;
}

}  // namespace textnorm::itn::en::time
