#include "textnorm/src/itn/NumeralRuns.h"
#include "textnorm/src/itn/zh/PassText.h"
#include "textnorm/src/itn/zh/Passes.h"
#include "textnorm/src/unicode/Utf8.h"

namespace textnorm::itn::zh::date {

namespace {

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

// A year read digit by digit, "二〇二四年", becomes 2024年; a year or a count
// of years said with units, "两千零二十年", is written whole without group
// separators, 2020年, as every other route writes years. A run of group
// characters alone ("万年") is no number.
std::u32string years(std::u32string_view s) {
  std::u32string out;
  std::size_t copied = 0;
  for (std::size_t at = s.find(U'年'); at != std::u32string_view::npos; at = s.find(U'年', at + 1)) {
    const std::size_t start = runStartBefore(s, at, copied);
    if (start == at) continue;
    const std::u32string_view run = s.substr(start, at - start);
    std::optional<std::string> written;
    if (digitRunEnd(s, start) == at) {
      written = digitsOf(run);
    } else if (cardinal::zh_to_number(unicode::toUtf8(run))) {
      written = cardinal::format_zh_ordinal(unicode::toUtf8(run));
    }
    if (!written) continue;
    out += s.substr(copied, start - copied);
    appendText(out, *written);
    copied = at;
  }
  out += s.substr(copied);
  return out;
}

}  // namespace

std::string process_suffix(std::string_view text, std::u32string_view suffix) {
  return unicode::toUtf8(convertBefore(unicode::toCodePoints(text), suffix, cardinal::isNumeral, runDigits));
}

std::string process(std::string_view text) {
  std::u32string s = unicode::toCodePoints(text);
  s = replaceAll(s, U"纪元前", U"公元前");
  s = replaceAll(s, U"纪元", U"公元");
  std::string out = unicode::toUtf8(years(s));
  out = process_suffix(out, U"月");
  return process_suffix(out, U"日");
}

}  // namespace textnorm::itn::zh::date
