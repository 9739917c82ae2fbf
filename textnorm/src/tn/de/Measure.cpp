/*
 * Speaks a German quantity followed by a unit. parse hands the text to the shared parse_measure
 * with the UNITS table, a European amount style and speak. parse_measure tries the unit symbols
 * that end the text, longest first, and returns the first whose number reads. speak then picks the
 * number words and the unit's singular or plural.
 */
#include "textnorm/src/tn/UnitCandidates.h"
#include "textnorm/src/tn/de/NumberWords.h"
#include "textnorm/src/tn/de/Taggers.h"

namespace textnorm::tn::de::measure {

namespace {

const AmountStyle& amountStyle() {
  // Either a comma or a point may mark decimals.
  static const AmountStyle style{.group_marks = european_group_marks(), .decimal_marks = ",.", .indian_groups = false};
  return style;
}

std::string speak(const MeasureNumber& number, const UnitInfo& unit) {
  const std::string sign = number.negative ? "minus " : "";
  // An amount with a decimal mark always takes the plural unit: whole words, "komma", the fraction
  // digit by digit, then the unit.
  if (number.amount.has_mark) {
    return sign + number_to_words(number.amount.whole) + " komma " + spell_digits(number.amount.fraction) + " " +
           std::string(unit.plural);
  }
  const std::int64_t value = number.amount.whole;
  // Exactly 1 is said "ein" with the singular, and "-1 km" becomes "minus ein kilometer"; 0 and
  // every other value take the plural.
  std::string words = value == 1 ? std::string("ein") : number_to_words(value);
  return sign + words + " " + std::string(value == 1 ? unit.singular : unit.plural);
}

}  // namespace

// Built on first use; a function-local static is initialised exactly once
// even when several threads arrive together.
// No "in" for inches: after a number it is the preposition ("Hauptstr. 5 in
// Berlin").
const std::unordered_map<std::string_view, UnitInfo>& UNITS() {
  // Keys match byte for byte and by case, so litre is listed as both "l" and "L". A one-letter
  // symbol such as "m" or "V" is found only after a space, so "5m" has no unit, while "%" is not a
  // letter and may follow the digits directly.
  static const std::unordered_map<std::string_view, UnitInfo> table{
      {"mm", {"millimeter", "millimeter"}},
      {"cm", {"zentimeter", "zentimeter"}},
      {"m", {"meter", "meter"}},
      {"km", {"kilometer", "kilometer"}},
      {"ft", {"fuss", "fuss"}},
      {"mi", {"meile", "meilen"}},
      {"mg", {"milligramm", "milligramm"}},
      {"g", {"gramm", "gramm"}},
      {"kg", {"kilogramm", "kilogramm"}},
      {"lb", {"pfund", "pfund"}},
      {"oz", {"unze", "unzen"}},
      {"t", {"tonne", "tonnen"}},
      {"ml", {"milliliter", "milliliter"}},
      {"l", {"liter", "liter"}},
      {"L", {"liter", "liter"}},
      {"km/h", {"kilometer pro stunde", "kilometer pro stunde"}},
      {"mph", {"meile pro stunde", "meilen pro stunde"}},
      {"m/s", {"meter pro sekunde", "meter pro sekunde"}},
      {"s", {"sekunde", "sekunden"}},
      {"sec", {"sekunde", "sekunden"}},
      {"min", {"minute", "minuten"}},
      {"h", {"stunde", "stunden"}},
      {"hr", {"stunde", "stunden"}},
      {"\u00B0", {"grad", "grad"}},
      {"\u00B0C", {"grad celsius", "grad celsius"}},
      {"\u00B0F", {"grad fahrenheit", "grad fahrenheit"}},
      {"\u00B0", {"grad", "grad"}},
      {"KB", {"kilobyte", "kilobyte"}},
      {"MB", {"megabyte", "megabyte"}},
      {"GB", {"gigabyte", "gigabyte"}},
      {"TB", {"terabyte", "terabyte"}},
      {"m\u00B2", {"quadratmeter", "quadratmeter"}},
      {"km\u00B2", {"quadratkilometer", "quadratkilometer"}},
      {"m\u00B3", {"kubikmeter", "kubikmeter"}},
      {"kWh", {"kilowattstunde", "kilowattstunden"}},
      {"V", {"volt", "volt"}},
      {"W", {"watt", "watt"}},
      {"%", {"prozent", "prozent"}},
      // "100%ige Sicherheit": the sign in an adjective.
      {"%ig", {"prozentig", "prozentig"}},
      {"%ige", {"prozentige", "prozentige"}},
      {"%igen", {"prozentigen", "prozentigen"}},
      {"%iger", {"prozentiger", "prozentiger"}},
      {"%iges", {"prozentiges", "prozentiges"}},
      {"%igem", {"prozentigem", "prozentigem"}},
      {"Hz", {"hertz", "hertz"}},
      {"kHz", {"kilohertz", "kilohertz"}},
      {"MHz", {"megahertz", "megahertz"}},
      {"GHz", {"gigahertz", "gigahertz"}},
  };
  return table;
}

std::optional<std::string> parse(std::string_view text) {
  // A text with no unit symbol at its end, or no readable number before one, gives nothing.
  return parse_measure(text, UNITS(), amountStyle(), speak);
}

}  // namespace textnorm::tn::de::measure
