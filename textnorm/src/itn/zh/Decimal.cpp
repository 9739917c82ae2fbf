#include "textnorm/src/itn/NumeralRuns.h"
#include "textnorm/src/itn/zh/PassText.h"
#include "textnorm/src/itn/zh/Passes.h"
#include "textnorm/src/unicode/Utf8.h"

namespace textnorm::itn::zh::decimal {

namespace {

bool isPoint(char32_t c) { return c == U'点' || c == U'點'; }
bool isMinus(char32_t c) { return c == U'负' || c == U'負'; }
bool isUnit(char32_t c) {
  return c == U'十' || c == U'拾' || c == U'百' || c == U'佰' || c == U'千' || c == U'仟';
}

}  // namespace

std::optional<DecimalAt> parse_decimal_at(std::u32string_view s, std::size_t pos) {
  const std::size_t point = runEndAfter(s, pos);
  if (point == pos || point >= s.size() || !isPoint(s[point])) return std::nullopt;
  const std::optional<std::int64_t> integer = cardinal::zh_to_number(unicode::toUtf8(s.substr(pos, point - pos)));
  if (!integer) return std::nullopt;
  const std::size_t end = digitRunEnd(s, point + 1);
  // Digits read one by one end at a unit: 三点五百 is no 3.5100.
  if (end == point + 1 || (end < s.size() && isUnit(s[end]))) return std::nullopt;
  return DecimalAt{cardinal::format_with_commas(*integer) + "." + digitsOf(s.substr(point + 1, end - point - 1)),
                   end - pos};
}

// Every decimal, read digit by digit after the point, becomes "{}.{}" with
// commas in the integer; 负 in front makes it negative. A failed try at one
// numeral leaves the next character its own try.
std::string process(std::string_view text) {
  const std::u32string chars = unicode::toCodePoints(text);
  const std::u32string_view s(chars);
  std::u32string out;
  std::size_t copied = 0;
  std::size_t i = 0;
  while (i < s.size()) {
    const bool minus = isMinus(s[i]);
    if (!minus && !cardinal::isNumeral(s[i])) {
      ++i;
      continue;
    }
    const std::size_t start = minus ? i + 1 : i;
    const std::optional<DecimalAt> decimal = parse_decimal_at(s, start);
    if (!decimal) {
      ++i;
      continue;
    }
    out += s.substr(copied, i - copied);
    appendText(out, (minus ? "-" : "") + decimal->text);
    i = start + decimal->length;
    copied = i;
  }
  out += s.substr(copied);
  return unicode::toUtf8(out);
}

}  // namespace textnorm::itn::zh::decimal
