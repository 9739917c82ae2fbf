/*
 * Reads a number followed by a unit into pinyin. parse trims the text and tries percent first,
 * because in Chinese the hundredths come before the number. Anything else goes to the shared
 * parse_measure with UNITS, amountStyle and speak. UNITS has no "%" entry, so a percentage is read
 * only by percent.
 */
#include "textnorm/src/tn/UnitCandidates.h"
#include "textnorm/src/tn/zh/NumberWords.h"
#include "textnorm/src/tn/zh/Taggers.h"

namespace textnorm::tn::zh::measure {

namespace {

const AmountStyle& amountStyle() {
  // Only '.' marks a fraction, and commas serve only to group thousands.
  static const AmountStyle style{.group_marks = comma_group_marks(), .decimal_marks = ".", .indian_groups = false};
  return style;
}

// The fraction is read digit by digit after "dian", with "fu" before a negative value.
std::string speak(const MeasureNumber& number, const UnitInfo& unit) {
  std::string words = number.negative ? "fu " : "";
  words += number_to_words(number.amount.whole);
  if (number.amount.has_mark) words += " dian " + spell_digits(number.amount.fraction);
  return words + " " + std::string(unit.name);
}

// "50%" is "bai fen zhi wu shi": the hundredths come before the number.
std::optional<std::string> percent(std::string_view s) {
  // The text must end in "%"; this gives the part before it.
  const std::optional<std::string_view> before = before_suffix(s, "%");
  if (!before) return std::nullopt;
  const std::string_view number_text = unicode::trim(*before);
  // A percentage needs digits before its decimal point too.
  const std::string_view unsigned_text =
      number_text.starts_with('-') ? unicode::trim(number_text.substr(1)) : number_text;
  if (unsigned_text.starts_with('.')) return std::nullopt;
  // The sign is read here from number_text, which still holds it.
  const std::optional<MeasureNumber> number = read_measure_number(number_text, amountStyle());
  if (!number) return std::nullopt;
  std::string words = number_to_words(number->amount.whole);
  if (number->amount.has_mark) words += " dian " + spell_digits(number->amount.fraction);
  // Example "-12.5%": the words are number_to_words(12) + " dian " + spell_digits("5"), with "fu
  // bai fen zhi" placed before them.
  return std::string(number->negative ? "fu " : "") + "bai fen zhi " + words;
}

}  // namespace

// Built on first use; a function-local static is initialised exactly once
// even when several threads arrive together.
const std::unordered_map<std::string_view, UnitInfo>& UNITS() {
  // Keys are case-sensitive. Unlike the Japanese table, °C and °F have different names here.
  static const std::unordered_map<std::string_view, UnitInfo> table{
      {"mm", {"haomi"}},
      {"cm", {"limi"}},
      {"m", {"mi"}},
      {"km", {"gongli"}},
      {"in", {"yingcun"}},
      {"ft", {"yingchi"}},
      {"mi", {"yingli"}},
      {"mg", {"haoke"}},
      {"g", {"ke"}},
      {"kg", {"gongjin"}},
      {"lb", {"bang"}},
      {"oz", {"angsi"}},
      {"t", {"dun"}},
      {"ml", {"haosheng"}},
      {"l", {"sheng"}},
      {"L", {"sheng"}},
      {"km/h", {"gongli mei xiaoshi"}},
      {"mph", {"yingli mei xiaoshi"}},
      {"m/s", {"mi mei miao"}},
      {"s", {"miao"}},
      {"sec", {"miao"}},
      {"min", {"fenzhong"}},
      {"h", {"xiaoshi"}},
      {"hr", {"xiaoshi"}},
      {"\u00B0C", {"sheshidu"}},
      {"\u00B0F", {"huashidu"}},
      {"KB", {"qianzi jie"}},
      {"MB", {"zhaozi jie"}},
      {"GB", {"jizi jie"}},
      {"TB", {"taizi jie"}},
      {"Hz", {"hezi"}},
      {"kHz", {"qianhezi"}},
      {"MHz", {"zhaohezi"}},
      {"GHz", {"jihezi"}},
  };
  return table;
}

std::optional<std::string> parse(std::string_view text) {
  const std::string_view s = unicode::trim(text);
  // When "%" is not the last character or its number fails, parse_measure is tried next. Its table
  // has no "%" entry.
  if (std::optional<std::string> spoken = percent(s)) return spoken;
  return parse_measure(s, UNITS(), amountStyle(), speak);
}

}  // namespace textnorm::tn::zh::measure
