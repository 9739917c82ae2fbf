#include "textnorm/src/itn/ja/Passes.h"
#include "textnorm/src/itn/zh/Passes.h"
#include "textnorm/src/unicode/Utf8.h"

#include <algorithm>

namespace textnorm::itn::zh::cardinal {

namespace {

constexpr std::int64_t kWan = 10'000;
constexpr std::int64_t kYi = 100'000'000;

bool isZero(char32_t c) { return c == U'零' || c == U'〇'; }
bool isWan(char32_t c) { return c == U'万' || c == U'萬'; }
bool isYi(char32_t c) { return c == U'亿' || c == U'億'; }
bool isGroup(char32_t c) { return isWan(c) || isYi(c); }

bool isUnit(char32_t c, std::int64_t scale) {
  switch (scale) {
    case 1000:
      return c == U'千' || c == U'仟';
    case 100:
      return c == U'百' || c == U'佰';
    default:
      return c == U'十' || c == U'拾';
  }
}

std::size_t findIf(std::u32string_view s, std::size_t from, bool (*match)(char32_t)) {
  for (std::size_t i = from; i < s.size(); ++i) {
    if (match(s[i])) return i;
  }
  return std::u32string_view::npos;
}

bool onlyGroups(std::u32string_view s) { return std::all_of(s.begin(), s.end(), isGroup); }

// One digit standing alone after a unit or group, with no 零 between, is the
// next lower place: 百五 is 150, 万五 is 5,000 after the 万.
std::optional<std::int64_t> trailingDigit(std::u32string_view rest, std::int64_t lowerPlace) {
  if (rest.size() != 1) return std::nullopt;
  const std::optional<int> digit = digitValue(rest[0]);
  if (!digit) return std::nullopt;
  return *digit * lowerPlace;
}

// The group below 10^4 after a 万 or 亿 (whose next lower place is
// `lowerPlace`): one 零 directly after the group character is passed over,
// a lone digit with no 零 before it is the next lower place.
std::optional<std::int64_t> afterGroup(std::u32string_view rest, std::int64_t lowerPlace) {
  if (rest.empty()) return 0;
  if (isZero(rest[0])) {
    rest.remove_prefix(1);
    return rest.empty() ? std::optional<std::int64_t>(0) : parse_sub_wan(rest);
  }
  if (const std::optional<std::int64_t> colloquial = trailingDigit(rest, lowerPlace)) return colloquial;
  return parse_sub_wan(rest);
}

std::optional<std::int64_t> groupMultiplier(std::u32string_view chars) {
  if (chars.empty()) return 1;
  return parse_sub_wan(chars);
}

// A multiplier of 亿 that may hold its own 万: "三万五千亿".
std::optional<std::int64_t> yiMultiplier(std::u32string_view chars) {
  const std::size_t wan = findIf(chars, 0, isWan);
  if (wan == std::u32string_view::npos) return groupMultiplier(chars);
  const std::optional<std::int64_t> high = groupMultiplier(chars.substr(0, wan));
  const std::optional<std::int64_t> low = high ? afterGroup(chars.substr(wan + 1), 1000) : std::nullopt;
  if (!low) return std::nullopt;
  return *high * kWan + *low;
}

// True when the group character at `at` ends the run or only one 零 follows.
bool exactMultiple(std::u32string_view s, std::size_t at) {
  return at + 1 == s.size() || (at + 2 == s.size() && s[at + 1] == U'零');
}

// Exact multiples of 万 or 亿 keep the unit: "3万", "1,200亿" (commas when
// `commas`), "1万" for a lone unit; anything else is the whole value.
std::optional<std::string> writeWithUnit(std::u32string_view s, bool commas) {
  std::size_t at = findIf(s, 0, isYi);
  if (at == std::u32string_view::npos) at = findIf(s, 0, isWan);
  if (at != std::u32string_view::npos) {
    const std::optional<std::int64_t> multiplier = groupMultiplier(s.substr(0, at));
    if (!multiplier) return std::nullopt;
    if (exactMultiple(s, at)) {
      std::string out = commas ? format_with_commas(*multiplier) : std::to_string(*multiplier);
      unicode::appendUtf8(out, s[at]);
      return out;
    }
  }
  const std::optional<std::int64_t> value = zh_to_number(unicode::toUtf8(s));
  if (!value) return std::nullopt;
  return commas ? format_with_commas(*value) : std::to_string(*value);
}

}  // namespace

std::optional<int> digitValue(char32_t c) {
  switch (c) {
    case U'〇':
    case U'零':
      return 0;
    case U'一':
    case U'壹':
      return 1;
    case U'二':
    case U'两':
    case U'兩':
    case U'貳':
    case U'贰':
      return 2;
    case U'三':
    case U'叁':
    case U'參':
      return 3;
    case U'四':
    case U'肆':
      return 4;
    case U'五':
    case U'伍':
      return 5;
    case U'六':
    case U'陆':
    case U'陸':
      return 6;
    case U'七':
    case U'柒':
      return 7;
    case U'八':
    case U'捌':
      return 8;
    case U'九':
    case U'玖':
      return 9;
    default:
      return std::nullopt;
  }
}

bool isNumeral(char32_t c) {
  return digitValue(c).has_value() || isUnit(c, 1000) || isUnit(c, 100) || isUnit(c, 10) || isGroup(c);
}

std::optional<std::int64_t> parse_sub_wan(std::u32string_view s) {
  if (s.empty() || std::any_of(s.begin(), s.end(), isGroup)) return std::nullopt;
  if (s.size() == 1 && s[0] == U'零') return 0;
  std::size_t pos = s.size() > 1 && s[0] == U'零' ? 1 : 0;
  std::int64_t sum = 0;
  // The place a lone digit after the last unit stands for.
  std::int64_t lowerPlace = 1;
  for (const std::int64_t scale : {1000, 100, 10}) {
    if (pos >= s.size()) break;
    std::size_t at = pos;
    while (at < s.size() && !isUnit(s[at], scale)) ++at;
    if (at == s.size()) continue;
    std::int64_t place = scale;
    if (at == pos + 1) {
      const std::optional<int> digit = digitValue(s[pos]);
      if (!digit) return std::nullopt;
      place = *digit * scale;
    } else if (at != pos) {
      return std::nullopt;
    }
    sum += place;
    pos = at + 1;
    lowerPlace = scale / 10;
    if (scale > 10 && pos < s.size() && s[pos] == U'零') {
      ++pos;
      lowerPlace = 1;
    }
  }
  if (pos == s.size()) return sum;
  if (pos + 1 != s.size()) return std::nullopt;
  const std::optional<int> last = digitValue(s[pos]);
  if (!last) return std::nullopt;
  return sum + *last * lowerPlace;
}

std::optional<std::int64_t> zh_to_number(std::string_view text) {
  const std::u32string chars = unicode::toCodePoints(text);
  const std::u32string_view s(chars);
  if (s.empty() || !std::all_of(s.begin(), s.end(), isNumeral) || onlyGroups(s)) return std::nullopt;
  // Nobody says a number from a bare 万 or 亿 with more after it: 万一 is
  // "in case", 万万 "by no means", 亿万 "countless".
  if (isGroup(s[0]) && s.size() > 1) return std::nullopt;
  std::int64_t total = 0;
  std::size_t pos = 0;
  const std::size_t yi = findIf(s, 0, isYi);
  if (yi != std::u32string_view::npos) {
    const std::optional<std::int64_t> multiplier = yiMultiplier(s.substr(0, yi));
    if (!multiplier) return std::nullopt;
    total = *multiplier * kYi;
    pos = yi + 1;
  }
  const std::size_t wan = findIf(s, pos, isWan);
  if (wan != std::u32string_view::npos) {
    // A 零 after 亿 stands before the 万 group: "一亿零五百万".
    std::u32string_view before = s.substr(pos, wan - pos);
    if (pos > 0 && !before.empty() && isZero(before[0])) before.remove_prefix(1);
    const std::optional<std::int64_t> multiplier = groupMultiplier(before);
    if (!multiplier) return std::nullopt;
    total += *multiplier * kWan;
    const std::optional<std::int64_t> rest = afterGroup(s.substr(wan + 1), 1000);
    if (!rest) return std::nullopt;
    return total + *rest;
  }
  const std::optional<std::int64_t> rest =
      pos == 0 ? parse_sub_wan(s) : afterGroup(s.substr(pos), kYi / 10);
  if (!rest) return std::nullopt;
  return total + *rest;
}

std::string format_with_commas(std::int64_t value) { return ja::cardinal::format_with_commas(value); }

std::optional<std::string> format_zh_cardinal(std::string_view text) {
  const std::u32string s = unicode::toCodePoints(text);
  if (s.empty() || !std::all_of(s.begin(), s.end(), isNumeral) || onlyGroups(s)) return std::nullopt;
  const std::size_t yi = findIf(s, 0, isYi);
  // A multiplier of 亿 holding a 万 is not written ("一万亿" stays).
  if (yi != std::u32string::npos && findIf(std::u32string_view(s).substr(0, yi), 0, isWan) != std::u32string::npos) {
    return std::nullopt;
  }
  return writeWithUnit(s, true);
}

std::optional<std::string> format_zh_ordinal(std::string_view text) {
  const std::u32string s = unicode::toCodePoints(text);
  if (s.empty() || !std::all_of(s.begin(), s.end(), isNumeral)) return std::nullopt;
  const std::size_t yi = findIf(s, 0, isYi);
  if (yi != std::u32string::npos && findIf(std::u32string_view(s).substr(0, yi), 0, isWan) != std::u32string::npos) {
    return std::nullopt;
  }
  return writeWithUnit(s, false);
}

std::optional<std::string> format_zh_money(std::string_view text) {
  const std::optional<std::int64_t> value = zh_to_number(text);
  if (!value) return std::nullopt;
  return std::to_string(*value);
}

std::string replace_zh_numbers(std::string_view text) {
  const std::u32string s = unicode::toCodePoints(text);
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < s.size()) {
    if (!isNumeral(s[i])) {
      unicode::appendUtf8(out, s[i]);
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < s.size() && isNumeral(s[end])) ++end;
    const std::string run = unicode::toUtf8(std::u32string_view(s).substr(i, end - i));
    out += format_zh_cardinal(run).value_or(run);
    i = end;
  }
  return out;
}

}  // namespace textnorm::itn::zh::cardinal
