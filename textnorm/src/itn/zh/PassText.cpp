/*
 * Binds the shared itn run finders to the Chinese numeral test, and reads runs and digit
 * characters for the passes.
 */
#include "textnorm/src/itn/zh/PassText.h"

#include "textnorm/src/itn/NumeralRuns.h"
#include "textnorm/src/itn/zh/Passes.h"
#include "textnorm/src/unicode/Utf8.h"

namespace textnorm::itn::zh {

std::size_t runStartBefore(std::u32string_view s, std::size_t end, std::size_t floor) {
  return itn::runStartBefore(s, end, cardinal::isNumeral, floor);
}

std::size_t runEndAfter(std::u32string_view s, std::size_t start) {
  return itn::runEndAfter(s, start, cardinal::isNumeral);
}

std::optional<std::string> runDigits(std::u32string_view run) {
  if (run.empty()) return std::nullopt;
  // Plain digits come from format_zh_money, so 三万 gives "30000", never "3万".
  return cardinal::format_zh_money(unicode::toUtf8(run));
}

std::string digitsOf(std::u32string_view chars) {
  std::string out;
  for (char32_t c : chars) {
    if (const std::optional<int> digit = cardinal::digitValue(c)) out += static_cast<char>('0' + *digit);
  }
  return out;
}

// The loop tests has_value, so 零 counts as a digit; the run stops at any unit or group, as at 百 in
// 五百.
std::size_t digitRunEnd(std::u32string_view s, std::size_t start) {
  std::size_t end = start;
  while (end < s.size() && cardinal::digitValue(s[end])) ++end;
  return end;
}

}  // namespace textnorm::itn::zh
