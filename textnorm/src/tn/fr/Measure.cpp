/*
 * Reads a French measure, a number followed by a unit, through parse_measure. It supplies the unit
 * table, the amount style, and speak, which turns the number and the unit into words. speak adds
 * "moins " for a negative amount. An amount with a decimal mark is read with "point" or "virgule"
 * and the unit's plural. A whole amount takes the singular only when it is exactly 1.
 */
#include "textnorm/src/tn/UnitCandidates.h"
#include "textnorm/src/tn/fr/NumberWords.h"
#include "textnorm/src/tn/fr/Taggers.h"

namespace textnorm::tn::fr::measure {

namespace {

const AmountStyle& amountStyle() {
  // Uses European group marks, accepts both "," and "." as the decimal mark, and turns off Indian
  // grouping.
  static const AmountStyle style{.group_marks = european_group_marks(), .decimal_marks = ",.", .indian_groups = false};
  return style;
}

std::string speak(const MeasureNumber& number, const UnitInfo& unit) {
  const std::string sign = number.negative ? "moins " : "";
  // With a mark, the fraction is spelled digit by digit and the unit is always plural, so "2,5 km"
  // reads "deux virgule cinq kilometres".
  if (number.amount.has_mark) {
    // A point mark reads "point"; any other mark reads "virgule".
    const std::string_view mark = number.amount.mark == '.' ? " point " : " virgule ";
    return sign + number_to_words(number.amount.whole) + std::string(mark) + spell_digits(number.amount.fraction) +
           " " + std::string(unit.plural);
  }
  const std::int64_t value = number.amount.whole;
  std::string words = number_to_words(value);
  // Only 1 takes the singular: "1 m" reads "un metre", while 0 reads "zero metres".
  return sign + words + " " + std::string(value == 1 ? unit.singular : unit.plural);
}

}  // namespace

// Built on first use; a function-local static is initialised exactly once
// even when several threads arrive together. No unit is one of the letters
// that begin an elided word ("en 2010 s'est", "14.3 l'interdit", "5 t'a"):
// the number before them is a count.
const std::unordered_map<std::string_view, UnitInfo>& UNITS() {
  // The keys are compared byte for byte, so "L" is the litre and "l" is not a unit. "%" has the
  // same singular and plural.
  static const std::unordered_map<std::string_view, UnitInfo> table{
      {"mm", {"millimetre", "millimetres"}},
      {"cm", {"centimetre", "centimetres"}},
      {"m", {"metre", "metres"}},
      {"km", {"kilometre", "kilometres"}},
      {"in", {"pouce", "pouces"}},
      {"ft", {"pied", "pieds"}},
      {"mi", {"mile", "miles"}},
      {"mg", {"milligramme", "milligrammes"}},
      {"g", {"gramme", "grammes"}},
      {"kg", {"kilogramme", "kilogrammes"}},
      {"lb", {"livre", "livres"}},
      {"oz", {"once", "onces"}},
      {"ml", {"millilitre", "millilitres"}},
      {"cl", {"centilitre", "centilitres"}},
      {"L", {"litre", "litres"}},
      {"km/h", {"kilometre par heure", "kilometres par heure"}},
      {"mph", {"mile par heure", "miles par heure"}},
      {"m/s", {"metre par seconde", "metres par seconde"}},
      {"sec", {"seconde", "secondes"}},
      {"min", {"minute", "minutes"}},
      {"h", {"heure", "heures"}},
      {"hr", {"heure", "heures"}},
      {"\u00B0", {"degre", "degres"}},
      {"\u00B0C", {"degre celsius", "degres celsius"}},
      {"\u00B0F", {"degre fahrenheit", "degres fahrenheit"}},
      {"KB", {"kilooctet", "kilooctets"}},
      {"MB", {"megaoctet", "megaoctets"}},
      {"GB", {"gigaoctet", "gigaoctets"}},
      {"TB", {"teraoctet", "teraoctets"}},
      {"%", {"pour cent", "pour cent"}},
      {"Hz", {"hertz", "hertz"}},
      {"kHz", {"kilohertz", "kilohertz"}},
      {"MHz", {"megahertz", "megahertz"}},
      {"GHz", {"gigahertz", "gigahertz"}},
  };
  // Returns a reference to the static table, which lives for the whole program.
  return table;
}

// Ties the unit table, the amount style and speak together for parse_measure.
std::optional<std::string> parse(std::string_view text) {
  return parse_measure(text, UNITS(), amountStyle(), speak);
}

}  // namespace textnorm::tn::fr::measure
