/*
 * Speaks Spanish measurements such as "5 km" or "1,5 kg". parse hands parse_measure the unit
 * table, the amount style and speak, which builds the words once the number and unit have been
 * found.
 */
#include "textnorm/src/tn/UnitCandidates.h"
#include "textnorm/src/tn/es/NumberWords.h"
#include "textnorm/src/tn/es/Taggers.h"

namespace textnorm::tn::es::measure {

namespace {

// Uses European digit grouping, accepts "," or "." as the decimal mark, and has no Indian
// grouping.
const AmountStyle& amountStyle() {
  static const AmountStyle style{.group_marks = european_group_marks(), .decimal_marks = ",.", .indian_groups = false};
  return style;
}

// A decimal amount always takes the plural unit and keeps the mark as written, e.g. "1,5 km" gives
// the words for 1, "coma", the digit 5 and "kilometros".
std::string speak(const MeasureNumber& number, const UnitInfo& unit) {
  const std::string sign = number.negative ? "menos " : "";
  if (number.amount.has_mark) {
    const std::string_view mark = number.amount.mark == '.' ? " punto " : " coma ";
    return sign + number_to_words(number.amount.whole) + std::string(mark) + spell_digits(number.amount.fraction) +
           " " + std::string(unit.plural);
  }
  const std::int64_t value = number.amount.whole;
  std::string words = number_to_words(value);
  // Before a noun a final "uno" is shortened, whatever the unit's gender.
  words = money::apocope_uno(sign + words);
  return words + " " + std::string(value == 1 ? unit.singular : unit.plural);
}

}  // namespace

// Built on first use; a function-local static is initialised exactly once
// even when several threads arrive together.
const std::unordered_map<std::string_view, UnitInfo>& UNITS() {
  // Keys are case-sensitive: "l" and "L" both mean litres, while byte units have upper-case keys
  // only.
  static const std::unordered_map<std::string_view, UnitInfo> table{
      {"mm", {"milimetro", "milimetros"}},
      {"cm", {"centimetro", "centimetros"}},
      {"m", {"metro", "metros"}},
      {"km", {"kilometro", "kilometros"}},
      {"in", {"pulgada", "pulgadas"}},
      {"ft", {"pie", "pies"}},
      {"mi", {"milla", "millas"}},
      {"mg", {"miligramo", "miligramos"}},
      {"g", {"gramo", "gramos"}},
      {"kg", {"kilogramo", "kilogramos"}},
      {"lb", {"libra", "libras"}},
      {"oz", {"onza", "onzas"}},
      {"t", {"tonelada", "toneladas"}},
      {"ml", {"mililitro", "mililitros"}},
      {"cl", {"centilitro", "centilitros"}},
      {"l", {"litro", "litros"}},
      {"L", {"litro", "litros"}},
      {"km/h", {"kilometro por hora", "kilometros por hora"}},
      {"mph", {"milla por hora", "millas por hora"}},
      {"m/s", {"metro por segundo", "metros por segundo"}},
      {"s", {"segundo", "segundos"}},
      {"sec", {"segundo", "segundos"}},
      {"min", {"minuto", "minutos"}},
      {"h", {"hora", "horas"}},
      {"hr", {"hora", "horas"}},
      {"\u00B0", {"grado", "grados"}},
      {"\u00B0C", {"grado celsius", "grados celsius"}},
      {"\u00B0F", {"grado fahrenheit", "grados fahrenheit"}},
      {"KB", {"kilobyte", "kilobytes"}},
      {"MB", {"megabyte", "megabytes"}},
      {"GB", {"gigabyte", "gigabytes"}},
      {"TB", {"terabyte", "terabytes"}},
      {"%", {"por ciento", "por ciento"}},
      {"Hz", {"hercio", "hercios"}},
      {"kHz", {"kilohercio", "kilohercios"}},
      {"MHz", {"megahercio", "megahercios"}},
      {"GHz", {"gigahercio", "gigahercios"}},
  };
  return table;
}

std::optional<std::string> parse(std::string_view text) {
  return parse_measure(text, UNITS(), amountStyle(), speak);
}

}  // namespace textnorm::tn::es::measure
