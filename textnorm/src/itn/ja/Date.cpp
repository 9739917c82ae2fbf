/*
 * Rewrites Japanese dates as code points. Weekday names become a bracketed day mark, and "AからB"
 * ranges before a date unit become "A〜B" in ASCII digits. Numeral runs before 世紀, 年代, 年, 月 and 日
 * are then converted one suffix at a time, in that order. Each step reads the output of the step
 * before it.
 */
#include "textnorm/src/itn/ja/PassText.h"
#include "textnorm/src/itn/ja/Passes.h"
#include "textnorm/src/unicode/Utf8.h"

#include <array>

namespace textnorm::itn::ja::date {

namespace {

constexpr std::array<std::pair<std::u32string_view, std::u32string_view>, 7> kWeekdays{{
    {U"月曜日", U"(月)"},
    {U"火曜日", U"(火)"},
    {U"水曜日", U"(水)"},
    {U"木曜日", U"(木)"},
    {U"金曜日", U"(金)"},
    {U"土曜日", U"(土)"},
    {U"日曜日", U"(日)"},
}};

constexpr std::u32string_view kFrom = U"から";

// Replaces every non-overlapping match, resuming the search just after each replaced span.
std::u32string replaceAll(std::u32string_view s, std::u32string_view from, std::u32string_view to) {
  std::u32string out;
  std::size_t copied = 0;
  for (std::size_t at = s.find(from); at != std::u32string_view::npos; at = s.find(from, copied)) {
    out += s.substr(copied, at - copied);
    out += to;
    copied = at + from.size();
  }
  out += s.substr(copied);
  return out;
}

// "AからB" before 日, 月 or 年代 becomes "A〜B"; the unit stays.
std::u32string ranges(std::u32string_view s) {
  std::u32string out;
  std::size_t copied = 0;
  // A and B are the kanji numeral runs on either side of から; A never reaches back before copied.
  for (std::size_t at = s.find(kFrom, copied); at != std::u32string_view::npos; at = s.find(kFrom, copied)) {
    const std::size_t aStart = runStartBefore(s, at, copied);
    const std::size_t bStart = at + kFrom.size();
    const std::size_t bEnd = runEndAfter(s, bStart);
    const std::u32string_view unit = s.substr(bEnd);
    // For example, "三から五日" gives "3〜5日", with 日 left for the suffix pass.
    const bool dated = unit.starts_with(U"日") || unit.starts_with(U"月") || unit.starts_with(U"年代");
    const std::optional<std::string> a = dated ? runDigits(s.substr(aStart, at - aStart)) : std::nullopt;
    const std::optional<std::string> b = dated ? runDigits(s.substr(bStart, bEnd - bStart)) : std::nullopt;
    if (!a || !b) {
      // Not a date range: the text up to and including から is copied, and the search resumes after
      // it.
      out += s.substr(copied, bStart - copied);
      copied = bStart;
      continue;
    }
    out += s.substr(copied, aStart - copied);
    appendAscii(out, *a);
    out += U'〜';
    appendAscii(out, *b);
    copied = bEnd;
  }
  out += s.substr(copied);
  return out;
}

}  // namespace

std::string process(std::string_view text) {
  std::u32string s = unicode::toCodePoints(text);
  for (const auto& [name, mark] : kWeekdays) s = replaceAll(s, name, mark);
  s = ranges(s);
  for (std::u32string_view suffix : {U"世紀", U"年代", U"年", U"月", U"日"}) s = convertBefore(s, suffix);
  return unicode::toUtf8(s);
}

}  // namespace textnorm::itn::ja::date
