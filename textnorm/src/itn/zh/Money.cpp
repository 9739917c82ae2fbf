#include "textnorm/src/itn/NumeralRuns.h"
#include "textnorm/src/itn/zh/PassText.h"
#include "textnorm/src/itn/zh/Passes.h"
#include "textnorm/src/unicode/Utf8.h"

#include <algorithm>
#include <array>
#include <utility>

namespace textnorm::itn::zh::money {

namespace {

// The bare 元 comes last, after the longer words that end in it.
constexpr std::array<std::pair<std::u32string_view, std::string_view>, 7> kCurrencies{{
    {U"印度卢比", "₹"},
    {U"美元", "US$"},
    {U"欧元", "€"},
    {U"英镑", "£"},
    {U"韩元", "₩"},
    {U"日元", "JPY¥"},
    {U"元", "¥"},
}};

bool isPoint(char32_t c) { return c == U'点' || c == U'點'; }
bool isAmountCharacter(char32_t c) { return cardinal::isNumeral(c) || isPoint(c); }
bool isLargeGroup(char32_t c) { return c == U'万' || c == U'萬' || c == U'亿' || c == U'億'; }

std::optional<std::int64_t> valueOf(std::u32string_view chars) {
  return cardinal::zh_to_number(unicode::toUtf8(chars));
}

// An amount without a point: a whole multiple of 万 keeps the unit ("3万"),
// anything else is the plain value. An amount with 亿 before its 万 is the
// plain value too ("三亿五千万" 350000000), as it was said.
std::optional<std::string> writeWhole(std::u32string_view amount) {
  const auto wan = std::find_if(amount.begin(), amount.end(), [](char32_t c) { return c == U'万' || c == U'萬'; });
  const bool yiBefore = std::any_of(amount.begin(), wan, [](char32_t c) { return c == U'亿' || c == U'億'; });
  if (wan != amount.end() && !yiBefore) {
    const std::size_t at = static_cast<std::size_t>(wan - amount.begin());
    const std::optional<std::int64_t> multiplier = at == 0 ? 1 : valueOf(amount.substr(0, at));
    if (!multiplier) return std::nullopt;
    const bool exact = at + 1 == amount.size() || (at + 2 == amount.size() && amount[at + 1] == U'零');
    if (exact) {
      std::string out = std::to_string(*multiplier);
      unicode::appendUtf8(out, *wan);
      return out;
    }
  }
  return cardinal::format_zh_money(unicode::toUtf8(amount));
}

// An amount with a point: the integer, the digits after the point one by
// one, and a closing 万 or 亿 kept ("三点五万" 3.5万, "三点五亿" 3.5亿).
std::optional<std::string> writeDecimal(std::u32string_view amount, std::size_t point) {
  const std::u32string_view integerPart = amount.substr(0, point);
  if (integerPart.empty() || !std::all_of(integerPart.begin(), integerPart.end(), cardinal::isNumeral)) {
    return std::nullopt;
  }
  const std::optional<std::int64_t> integer = valueOf(integerPart);
  if (!integer) return std::nullopt;
  std::u32string_view fraction = amount.substr(point + 1);
  std::string unit;
  if (fraction.size() >= 2 && isLargeGroup(fraction.back())) {
    unicode::appendUtf8(unit, fraction.back());
    fraction.remove_suffix(1);
  }
  const std::string digits = digitsOf(fraction);
  if (digits.empty()) return std::nullopt;
  return std::to_string(*integer) + "." + digits + unit;
}

std::optional<std::string> writeAmount(std::u32string_view amount) {
  std::size_t point = amount.find(U'点');
  if (point == std::u32string_view::npos) point = amount.find(U'點');
  if (point == std::u32string_view::npos) return writeWhole(amount);
  return writeDecimal(amount, point);
}

std::u32string convertCurrency(std::u32string_view s, std::u32string_view word, std::string_view symbol) {
  std::u32string out;
  std::size_t copied = 0;
  for (std::size_t at = s.find(word); at != std::u32string_view::npos; at = s.find(word, at + word.size())) {
    // 公元 and 纪元 name an era, not a sum.
    if (word == U"元" && at > 0 && (s[at - 1] == U'公' || s[at - 1] == U'纪')) continue;
    std::size_t start = at;
    while (start > copied && isAmountCharacter(s[start - 1])) --start;
    if (start == at) continue;
    // An amount that cannot be written stays as it was said, without a symbol.
    const std::optional<std::string> amount = writeAmount(s.substr(start, at - start));
    if (!amount) continue;
    out += s.substr(copied, start - copied);
    appendText(out, std::string(symbol) + *amount);
    copied = at + word.size();
  }
  out += s.substr(copied);
  return out;
}

}  // namespace

std::string process(std::string_view text) {
  std::u32string s = unicode::toCodePoints(text);
  for (const auto& [word, symbol] : kCurrencies) s = convertCurrency(s, word, symbol);
  return unicode::toUtf8(s);
}

}  // namespace textnorm::itn::zh::money
