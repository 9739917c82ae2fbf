#include "textnorm/src/itn/NumeralRuns.h"
#include "textnorm/src/itn/zh/PassText.h"
#include "textnorm/src/itn/zh/Passes.h"
#include "textnorm/src/unicode/Utf8.h"

#include <algorithm>
#include <cstdio>

namespace textnorm::itn::zh::time {

namespace {

struct Match {
  std::size_t start;  // where the rule's numeral run begins
  std::size_t end;    // after what the rule consumed
  std::string written;
};

std::optional<std::int64_t> valueOf(std::u32string_view run) {
  if (run.empty()) return std::nullopt;
  return cardinal::zh_to_number(unicode::toUtf8(run));
}

// A minute or second of a clock time: no clock shows 60 or more.
std::optional<std::int64_t> clockField(std::u32string_view run) {
  const std::optional<std::int64_t> value = valueOf(run);
  if (!value || *value >= 60) return std::nullopt;
  return value;
}

bool isPoint(char32_t c) { return c == U'点' || c == U'點'; }
bool isTen(char32_t c) { return c == U'十' || c == U'拾'; }
bool isGroup(char32_t c) { return c == U'万' || c == U'萬' || c == U'亿' || c == U'億'; }

// A run said as a count of minutes, with its tens and without 分 ("五十",
// "十五"), unlike a decimal's digits read one by one ("五").
bool minuteCountShape(std::u32string_view run) {
  return std::any_of(run.begin(), run.end(), isTen) && std::none_of(run.begin(), run.end(), isGroup);
}

std::string twoDigits(std::int64_t value) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%02lld", static_cast<long long>(value));
  return buffer;
}

// "五分钟", "三十秒钟": a duration at the 分 or 秒 at `at`.
std::optional<Match> duration(std::u32string_view s, std::size_t at, std::size_t floor) {
  if ((s[at] != U'分' && s[at] != U'秒') || at + 1 >= s.size() || s[at + 1] != U'钟') return std::nullopt;
  const std::size_t start = runStartBefore(s, at, floor);
  const std::optional<std::int64_t> value = valueOf(s.substr(start, at - start));
  if (!value) return std::nullopt;
  return Match{start, at + 2, std::to_string(*value) + (s[at] == U'分' ? "分钟" : "秒钟")};
}

// A clock time at the point at `at`, the hour the numeral run before it.
std::optional<Match> clock(std::u32string_view s, std::size_t at, std::size_t floor) {
  if (!isPoint(s[at])) return std::nullopt;
  const std::size_t start = runStartBefore(s, at, floor);
  const std::optional<std::int64_t> hour = valueOf(s.substr(start, at - start));
  if (!hour) return std::nullopt;
  const std::string written = std::to_string(*hour) + "点";
  const std::size_t after = at + 1;
  if (after == s.size()) return Match{start, after, written};
  if (s[after] == U'半') return Match{start, after + 1, written + "半"};
  const std::size_t runEnd = runEndAfter(s, after);
  const std::u32string_view run = s.substr(after, runEnd - after);
  if (runEnd < s.size() && s[runEnd] == U'分') {
    if (const std::optional<std::int64_t> minutes = clockField(run)) {
      const std::size_t secondsEnd = runEndAfter(s, runEnd + 1);
      if (secondsEnd > runEnd + 1 && secondsEnd < s.size() && s[secondsEnd] == U'秒') {
        const std::u32string_view secondsRun = s.substr(runEnd + 1, secondsEnd - runEnd - 1);
        if (const auto seconds = clockField(secondsRun)) {
          return Match{start, secondsEnd + 1,
                       twoDigits(*hour) + ":" + twoDigits(*minutes) + ":" + twoDigits(*seconds)};
        }
        // A second no clock shows makes the whole time one it does not show.
        if (valueOf(secondsRun)) return std::nullopt;
      }
      return Match{start, runEnd + 1, twoDigits(*hour) + ":" + twoDigits(*minutes)};
    }
  }
  if (runEnd < s.size() && s[runEnd] == U'刻') {
    if (const std::optional<std::int64_t> quarters = valueOf(run)) {
      return Match{start, runEnd + 1, written + std::to_string(*quarters) + "刻"};
    }
  }
  // "三点五十" is the clock time "三点五十分" says.
  if (minuteCountShape(run)) {
    if (const std::optional<std::int64_t> minutes = clockField(run)) {
      return Match{start, runEnd, twoDigits(*hour) + ":" + twoDigits(*minutes)};
    }
  }
  // A digit after the point makes a decimal: 三点五 stays for that pass.
  if (cardinal::digitValue(s[after])) return std::nullopt;
  return Match{start, after, written};
}

}  // namespace

Spans refused(std::u32string_view s) {
  Spans spans;
  for (std::size_t at = 1; at < s.size(); ++at) {
    if (!isPoint(s[at])) continue;
    const std::size_t start = runStartBefore(s, at);
    if (start == at || !valueOf(s.substr(start, at - start))) continue;
    const std::size_t minutesEnd = runEndAfter(s, at + 1);
    const std::u32string_view minutes = s.substr(at + 1, minutesEnd - at - 1);
    const std::optional<std::int64_t> minuteValue = valueOf(minutes);
    if (!minuteValue) continue;
    if (minutesEnd == s.size() || s[minutesEnd] != U'分') {
      if (minuteCountShape(minutes) && !clockField(minutes)) spans.emplace_back(start, minutesEnd);
      continue;
    }
    std::size_t end = minutesEnd + 1;
    bool bad = !clockField(minutes);
    const std::size_t secondsEnd = runEndAfter(s, end);
    if (secondsEnd > end && secondsEnd < s.size() && s[secondsEnd] == U'秒') {
      const std::u32string_view seconds = s.substr(end, secondsEnd - end);
      if (valueOf(seconds)) {
        bad = bad || !clockField(seconds);
        end = secondsEnd + 1;
      }
    }
    if (bad) spans.emplace_back(start, end);
  }
  return spans;
}

// Scans from the left; the first place where a rule applies is rewritten
// and the scan goes on after what the rule consumed. 點 is written 点.
std::string process(std::string_view text) {
  const std::u32string chars = unicode::toCodePoints(text);
  const std::u32string_view s(chars);
  std::u32string out;
  std::size_t copied = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    std::optional<Match> match = duration(s, i, copied);
    if (!match) match = clock(s, i, copied);
    if (!match) continue;
    out += s.substr(copied, match->start - copied);
    appendText(out, match->written);
    copied = match->end;
    i = copied - 1;
  }
  out += s.substr(copied);
  return unicode::toUtf8(out);
}

}  // namespace textnorm::itn::zh::time
