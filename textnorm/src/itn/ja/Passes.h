#pragma once

// The Japanese spoken-to-written passes: each takes a whole text and returns
// it with what it recognises rewritten in Arabic digits, copying everything
// else; they never fail. Kanji numerals are read on code points: the digits
// 〇 零 一 二 三 四 五 六 七 八 九, the units 十 百 千 and the groups 万 億 兆.
// The largest numeral the grammar can say, 9999兆9999億9999万9999, fits a
// signed 64-bit value, so no reading can overflow.

#include "textnorm/src/itn/ReadBack.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace textnorm::itn::ja {

namespace cardinal {
// True for the seventeen numeral characters above, and for nothing else
// (formal forms such as 壱 and Arabic digits are not numerals).
bool isNumeral(char32_t c);
// One group below 10^4 (no 万, 億 or 兆 among the characters): a multiplier is
// one digit directly before its unit, a unit alone counts once, and at most
// one digit follows the last unit ("千五" is 1005, "千〇五" nothing).
std::optional<std::int64_t> parse_sub_man(std::u32string_view chars);
// A whole text that is one well-formed kanji numeral, groups descending and
// none repeated; nothing for any other text, and for a group character with
// no multiplier before more characters (万一 is a word, not 10,001).
std::optional<std::int64_t> kanji_to_number(std::string_view text);
// Decimal digits with a comma between groups of three ("1,000", "-1,234").
std::string format_with_commas(std::int64_t value);
// Every maximal run of numeral characters that reads as a number becomes its
// digits with commas; a run that does not read stays as it was.
std::string replace_kanji_numbers(std::string_view text);
}  // namespace cardinal

// The passes below write plain digits without commas and keep the unit
// words; a numeral run that does not read stays for the next pass.

namespace fraction {
// "三分の二" 2/3, "マイナス三分の二" -2/3, "一と三分の二" (or 荷) 1 2/3.
std::string process(std::string_view text);
}  // namespace fraction

namespace decimal {
struct DecimalAt {
  std::string text;     // "{}.{}": the integer and each digit after 点
  std::size_t length;   // the characters read, 点 included
};
// A numeral run from `pos` up to 点, then one or more digit characters that
// no unit follows (三点五十 is no decimal).
std::optional<DecimalAt> parse_decimal_at(std::u32string_view s, std::size_t pos);
// "三点一四" 3.14, "マイナス一点五" -1.5.
std::string process(std::string_view text);
}  // namespace decimal

namespace date {
// Weekday names to "(月)" and so on, "三から五日" to "3〜5日", and the
// numerals before 世紀, 年代, 年, 月 and 日.
std::string process(std::string_view text);
}  // namespace date

namespace time {
// The numerals before 時 and before a 分 that is not "分の".
std::string process(std::string_view text);
}  // namespace time

namespace ordinal {
// The numerals before 番目 and after 第.
std::string process(std::string_view text);
}  // namespace ordinal

// The passes of the Japanese route in order on a trimmed text.
std::string run_passes(std::string_view text);

// The passes without the read-back of the numbers they write, for a caller
// that compares the written values with the text itself.
std::string written_passes(std::string_view text);

// How the language's written numbers read back to the numerals said.
const SpokenForms& spoken_forms();

}  // namespace textnorm::itn::ja
