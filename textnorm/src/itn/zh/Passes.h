#pragma once

// The Chinese spoken-to-written passes: each takes a whole text and returns
// it with what it recognises rewritten in Arabic digits, copying everything
// else; they never fail. Numerals are read on code points, everyday and
// financial forms, simplified and traditional: the digits 〇 零 一 壹 二 两 兩
// 貳 贰 三 叁 參 四 肆 五 伍 六 陆 陸 七 柒 八 捌 九 玖, the units 十 拾 百 佰 千 仟 and
// the groups 万 萬 亿 億. The largest numeral the grammar can say,
// 9999万9999亿9999万9999, fits a signed 64-bit value, so no reading can
// overflow.
//
// Numerals are read as Mandarin reads them: one digit right after 百, 千, 万
// or 亿, with no 零 between, is the next lower place, so 一百五 is 150 and
// 三万五 35,000, while 一百零五 is 105.

#include "textnorm/src/itn/NumeralWords.h"

#include "textnorm/src/itn/ReadBack.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace textnorm::itn::zh {

namespace cardinal {
// True for the thirty-five numeral characters above and nothing else (兆,
// 廿, 幺, 几 and Arabic digits are not numerals).
bool isNumeral(char32_t c);
// The value of one of the twenty-five digit characters.
std::optional<int> digitValue(char32_t c);
// One group below 10^4 (no 万 or 亿 among the characters): a multiplier is
// one digit directly before its unit, a unit alone counts once, one 零 may
// follow 千 or 百 (or lead the group), and at most one digit follows the
// last unit.
std::optional<std::int64_t> parse_sub_wan(std::u32string_view chars);
// A whole text that is one well-formed numeral; nothing for any other text,
// for a text of group characters alone, and for a group character with no
// multiplier before more characters (万一 is a word, not 10,001).
std::optional<std::int64_t> zh_to_number(std::string_view text);
// Decimal digits with a comma between groups of three ("1,000").
std::string format_with_commas(std::int64_t value);
// A numeral run as the final pass writes it: an exact multiple of 万 or 亿
// keeps its unit ("3万", "1,200亿"), every other value is written out with
// commas; nothing when the run does not read.
std::optional<std::string> format_zh_cardinal(std::string_view text);
// The number after 第: as above but without commas ("1000", "3万"), and a
// lone group counts once ("1万").
std::optional<std::string> format_zh_ordinal(std::string_view text);
// The value in plain digits.
std::optional<std::string> format_zh_money(std::string_view text);
// Every maximal run of numeral characters that `format_zh_cardinal` writes
// is rewritten; a run that does not read stays as it was.
std::string replace_zh_numbers(std::string_view text);
}  // namespace cardinal

// The passes below write plain digits without commas unless they say
// otherwise; a numeral run that does not read stays for the next pass.

namespace whitelist {
// Spoken names of abbreviations: "脱氧核糖核酸" DNA, "博士" PhD.
std::string process(std::string_view text);
}  // namespace whitelist

namespace money {
// An amount before a currency word becomes the symbol and the amount:
// "一百美元" US$100, "三万元" ¥3万, "三点五元" ¥3.5.
std::string process(std::string_view text);
}  // namespace money

namespace fraction {
// "三分之二" 2/3, "二又三分之一" 2又1/3.
std::string process(std::string_view text);
}  // namespace fraction

namespace decimal {
struct DecimalAt {
  std::string text;     // "{}.{}": the integer with commas and each digit after the point
  std::size_t length;   // the characters read, the point included
};
// A numeral run from `pos` up to 点 or 點, then one or more digit characters
// that no unit follows (三点五百 is no decimal).
std::optional<DecimalAt> parse_decimal_at(std::u32string_view s, std::size_t pos);
// "三点一四" 3.14, "负三点五" -3.5.
std::string process(std::string_view text);
}  // namespace decimal

namespace time {
// Clock times and durations: "十二点半" 12点半, "三点十五分" 03:15, "三点五十"
// 03:50, "五分钟" 5分钟. A digit right after the point is a decimal and stays.
std::string process(std::string_view text);
// The clock times whose minute or second no clock shows ("三点七十分",
// "十点五十九分六十秒", "三点七十"), each from its hour to its last mark: the
// route keeps them as said rather than let later passes write their numbers
// apart.
Spans refused(std::u32string_view text);
}  // namespace time

namespace date {
// The text with the numeral run before every `suffix` written in digits.
std::string process_suffix(std::string_view text, std::u32string_view suffix);
// Era words, years ("二〇二四年" 2024年, "两千零二十年" 2020年), months and
// days.
std::string process(std::string_view text);
}  // namespace date

namespace ordinal {
// The number after 第: "第三" 第3.
std::string process(std::string_view text);
}  // namespace ordinal

namespace word {
// Spelled words stay as they are: the text unchanged. The route leaves it
// out; it stands beside the other passes as the word class's place.
std::string process(std::string_view text);
}  // namespace word

// The passes of the Chinese route in order on a trimmed text.
std::string run_passes(std::string_view text);

// The passes without the read-back of the numbers they write, for a caller
// that compares the written values with the text itself.
std::string written_passes(std::string_view text);

// How the language's written numbers read back to the numerals said.
const SpokenForms& spoken_forms();

}  // namespace textnorm::itn::zh
