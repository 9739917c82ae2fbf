/*
 * Reads a number followed by a unit symbol and says both in romanized Hindi. parse gives the
 * shared measure reader three things: the unit table, how amounts are written, and speak. speak
 * turns the number that was read and the unit's names into words.
 */
#include "textnorm/src/tn/UnitCandidates.h"
#include "textnorm/src/tn/hi/NumberWords.h"
#include "textnorm/src/tn/hi/Taggers.h"

namespace textnorm::tn::hi::measure {

namespace {

const AmountStyle& amountStyle() {
  // Commas group digits, the Indian way too ("1,00,000"), while either a comma or a full stop may
  // mark the fraction.
  static const AmountStyle style{.group_marks = comma_group_marks(), .decimal_marks = ",.", .indian_groups = true};
  return style;
}

// The sign word comes from the reader's negative flag and goes before the whole amount.
std::string speak(const MeasureNumber& number, const UnitInfo& unit) {
  const std::string sign = number.negative ? "rhin " : "";
  // With a fraction the plural name always follows, so "2.5 kg" reads "do dashmlav paanch
  // kilogram".
  if (number.amount.has_mark) {
    return sign + number_to_words(number.amount.whole) + " dashmlav " + spell_digits(number.amount.fraction) + " " +
           std::string(unit.plural);
  }
  const std::int64_t value = number.amount.whole;
  std::string words = number_to_words(value);
  // Only a whole 1 takes the singular: "1 h" is "ek ghanta", "2 h" is "do ghante".
  return sign + words + " " + std::string(value == 1 ? unit.singular : unit.plural);
}

}  // namespace

// Built on first use; a function-local static is initialised exactly once
// even when several threads arrive together.
const std::unordered_map<std::string_view, UnitInfo>& UNITS() {
  // Keys are case-sensitive symbols. "l" and "L" both give litre, and most units use one form for
  // both singular and plural.
  static const std::unordered_map<std::string_view, UnitInfo> table{
      {"mm", {"millimetre", "millimetre"}},
      {"cm", {"centimetre", "centimetre"}},
      {"m", {"metre", "metre"}},
      {"km", {"kilometre", "kilometre"}},
      {"in", {"inch", "inch"}},
      {"ft", {"feet", "feet"}},
      {"mi", {"mile", "mile"}},
      {"mg", {"milligram", "milligram"}},
      {"g", {"gram", "gram"}},
      {"kg", {"kilogram", "kilogram"}},
      {"lb", {"pound", "pound"}},
      {"oz", {"aunce", "aunce"}},
      {"t", {"tan", "tan"}},
      {"ml", {"millilitre", "millilitre"}},
      {"l", {"litre", "litre"}},
      {"L", {"litre", "litre"}},
      {"km/h", {"kilometre prati ghanta", "kilometre prati ghanta"}},
      {"mph", {"mile prati ghanta", "mile prati ghanta"}},
      {"m/s", {"metre prati second", "metre prati second"}},
      {"s", {"second", "second"}},
      {"sec", {"second", "second"}},
      {"min", {"minat", "minat"}},
      {"h", {"ghanta", "ghante"}},
      {"hr", {"ghanta", "ghante"}},
      {"\u00B0", {"digri", "digri"}},
      {"\u00B0C", {"digri selsiyas", "digri selsiyas"}},
      {"\u00B0F", {"digri farenheit", "digri farenheit"}},
      {"KB", {"kilobyte", "kilobyte"}},
      {"MB", {"megabyte", "megabyte"}},
      {"GB", {"gigabyte", "gigabyte"}},
      {"TB", {"terabyte", "terabyte"}},
      {"%", {"pratishat", "pratishat"}},
      {"Hz", {"hertz", "hertz"}},
      {"kHz", {"kilohertz", "kilohertz"}},
      {"MHz", {"megahertz", "megahertz"}},
      {"GHz", {"gigahertz", "gigahertz"}},
  };
  return table;
}

std::optional<std::string> parse(std::string_view text) {
  return parse_measure(text, UNITS(), amountStyle(), speak);
}

}  // namespace textnorm::tn::hi::measure
