#include "textnorm/src/itn/ja/PassText.h"
#include "textnorm/src/itn/ja/Passes.h"
#include "textnorm/src/unicode/Utf8.h"

namespace textnorm::itn::ja::decimal {

namespace {

constexpr std::u32string_view kMinus = U"マイナス";

// The digit characters alone (no units or groups) and their values.
std::optional<char> digitChar(char32_t c) {
  constexpr std::u32string_view kDigits = U"〇一二三四五六七八九";
  if (c == U'零') return '0';
  const std::size_t at = kDigits.find(c);
  if (at == std::u32string_view::npos) return std::nullopt;
  return static_cast<char>('0' + at);
}

bool isUnit(char32_t c) { return c == U'十' || c == U'百' || c == U'千'; }

}  // namespace

std::optional<DecimalAt> parse_decimal_at(std::u32string_view s, std::size_t pos) {
  const std::size_t point = runEndAfter(s, pos);
  if (point == pos || point >= s.size() || s[point] != U'点') return std::nullopt;
  const std::optional<std::string> integer = runDigits(s.substr(pos, point - pos));
  if (!integer) return std::nullopt;
  std::string fraction;
  std::size_t end = point + 1;
  for (; end < s.size(); ++end) {
    const std::optional<char> digit = digitChar(s[end]);
    if (!digit) break;
    fraction += *digit;
  }
  // Digits read one by one end at a unit: 三点五十 is no 3.510.
  if (fraction.empty() || (end < s.size() && isUnit(s[end]))) return std::nullopt;
  return DecimalAt{*integer + "." + fraction, end - pos};
}

// Every decimal, read digit by digit after 点, becomes "{}.{}"; "マイナス" in
// front makes it negative. A failed try at one numeral leaves the next
// character its own try.
std::string process(std::string_view text) {
  const std::u32string chars = unicode::toCodePoints(text);
  const std::u32string_view s(chars);
  std::u32string out;
  std::size_t copied = 0;
  std::size_t i = 0;
  while (i < s.size()) {
    const bool minus = s.substr(i).starts_with(kMinus);
    if (!minus && !cardinal::isNumeral(s[i])) {
      ++i;
      continue;
    }
    const std::size_t start = minus ? i + kMinus.size() : i;
    const std::optional<DecimalAt> decimal = parse_decimal_at(s, start);
    if (!decimal) {
      ++i;
      continue;
    }
    out += s.substr(copied, i - copied);
    appendAscii(out, (minus ? "-" : "") + decimal->text);
    i = start + decimal->length;
    copied = i;
  }
  out += s.substr(copied);
  return unicode::toUtf8(out);
}

}  // namespace textnorm::itn::ja::decimal
