#include "textnorm/src/itn/ja/Passes.h"

#include "textnorm/src/unicode/Utf8.h"

#include <algorithm>

namespace textnorm::itn::ja::cardinal {

namespace {

constexpr char32_t kTen = U'十';
constexpr char32_t kHundred = U'百';
constexpr char32_t kThousand = U'千';

std::optional<int> digitValue(char32_t c) {
  switch (c) {
    case U'〇':
    case U'零':
      return 0;
    case U'一':
      return 1;
    case U'二':
      return 2;
    case U'三':
      return 3;
    case U'四':
      return 4;
    case U'五':
      return 5;
    case U'六':
      return 6;
    case U'七':
      return 7;
    case U'八':
      return 8;
    case U'九':
      return 9;
    default:
      return std::nullopt;
  }
}

bool isGroup(char32_t c) { return c == U'万' || c == U'億' || c == U'兆'; }

// The place of `unit` read from `pos`: the unit itself at `pos` counts once,
// one digit directly before it multiplies it, and a unit farther on is a
// malformed group. Without the unit the place is 0 and `pos` stays.
std::optional<std::int64_t> readPlace(std::u32string_view s, std::size_t& pos, char32_t unit, std::int64_t scale) {
  const std::size_t at = s.find(unit, pos);
  if (at == std::u32string_view::npos) return 0;
  std::int64_t value = scale;
  if (at == pos + 1) {
    const std::optional<int> digit = digitValue(s[pos]);
    if (!digit) return std::nullopt;
    value = *digit * scale;
  } else if (at != pos) {
    return std::nullopt;
  }
  pos = at + 1;
  return value;
}

// The multiplier of a group character: 1 for no characters, else the group
// below 10^4 they spell.
std::optional<std::int64_t> multiplier(std::u32string_view chars) {
  if (chars.empty()) return 1;
  return parse_sub_man(chars);
}

}  // namespace

bool isNumeral(char32_t c) {
  return digitValue(c).has_value() || c == kTen || c == kHundred || c == kThousand || isGroup(c);
}

std::optional<std::int64_t> parse_sub_man(std::u32string_view chars) {
  if (chars.empty() || std::any_of(chars.begin(), chars.end(), isGroup)) return std::nullopt;
  std::size_t pos = 0;
  std::int64_t sum = 0;
  constexpr std::pair<char32_t, std::int64_t> kUnits[] = {{kThousand, 1000}, {kHundred, 100}, {kTen, 10}};
  for (const auto& [unit, scale] : kUnits) {
    if (pos >= chars.size()) break;
    const std::optional<std::int64_t> place = readPlace(chars, pos, unit, scale);
    if (!place) return std::nullopt;
    sum += *place;
  }
  if (pos == chars.size()) return sum;
  if (pos + 1 != chars.size()) return std::nullopt;
  const std::optional<int> ones = digitValue(chars[pos]);
  if (!ones) return std::nullopt;
  return sum + *ones;
}

std::optional<std::int64_t> kanji_to_number(std::string_view text) {
  const std::u32string s = unicode::toCodePoints(text);
  if (s.empty() || !std::all_of(s.begin(), s.end(), isNumeral)) return std::nullopt;
  // Nobody says a number from a bare 万, 億 or 兆 with more after it: 万一 is
  // "in case", 億万 "countless".
  if (isGroup(s[0]) && s.size() > 1) return std::nullopt;
  const std::u32string_view chars(s);
  std::size_t pos = 0;
  std::int64_t total = 0;
  constexpr std::pair<char32_t, std::int64_t> kGroups[] = {
      {U'兆', 1'000'000'000'000}, {U'億', 100'000'000}, {U'万', 10'000}};
  for (const auto& [group, scale] : kGroups) {
    const std::size_t at = chars.find(group, pos);
    if (at == std::u32string_view::npos) continue;
    const std::optional<std::int64_t> times = multiplier(chars.substr(pos, at - pos));
    if (!times) return std::nullopt;
    total += *times * scale;
    pos = at + 1;
  }
  if (pos == chars.size()) return total;
  const std::optional<std::int64_t> rest = parse_sub_man(chars.substr(pos));
  if (!rest) return std::nullopt;
  return total + *rest;
}

std::string format_with_commas(std::int64_t value) {
  // The magnitude as unsigned, so the most negative value has one too.
  std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::string digits = std::to_string(magnitude);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return value < 0 ? "-" + out : out;
}

std::string replace_kanji_numbers(std::string_view text) {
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
    const std::optional<std::int64_t> value = kanji_to_number(run);
    out += value ? format_with_commas(*value) : run;
    i = end;
  }
  return out;
}

}  // namespace textnorm::itn::ja::cardinal
