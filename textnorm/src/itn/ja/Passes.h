#pragma once

// The Japanese spoken-to-written passes: each takes a whole text and returns
// it with what it recognises rewritten in Arabic digits, copying everything
// else; they never fail. Kanji numerals are read on code points: the digits
// 〇 零 一 二 三 四 五 六 七 八 九, the units 十 百 千 and the groups 万 億 兆.
// The largest numeral the grammar can say, 9999兆9999億9999万9999, fits a
// signed 64-bit value, so no reading can overflow.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace textnorm::itn::ja {

namespace cardinal {
// True for the seventeen numeral characters above, and for nothing else
// (formal forms such as 壱 and Arabic digits are not numerals).
bool is_numeral(char32_t c);
// One group below 10^4 (no 万, 億 or 兆 among the characters): a multiplier is
// one digit directly before its unit, a unit alone counts once, and at most
// one digit follows the last unit ("千五" is 1005, "千〇五" nothing).
std::optional<std::int64_t> parse_sub_man(std::u32string_view chars);
// A whole text that is one well-formed kanji numeral, groups descending and
// none repeated; nothing for any other text.
std::optional<std::int64_t> kanji_to_number(std::string_view text);
// Decimal digits with a comma between groups of three ("1,000", "-1,234").
std::string format_with_commas(std::int64_t value);
// Every maximal run of numeral characters that reads as a number becomes its
// digits with commas; a run that does not read stays as it was.
std::string replace_kanji_numbers(std::string_view text);
}  // namespace cardinal

// The passes of the Japanese route in order on a trimmed text.
std::string run_passes(std::string_view text);

}  // namespace textnorm::itn::ja
