/*
 * Turns spoken English measurements into written ones: a number, a blank, then a unit symbol.
 * parse lowercases and trims the text. It tries a few fixed phrases and the "per" forms, and
 * otherwise falls back to parse_number_and_unit. That function cuts the unit off the end, either
 * after the last "square" or "cubic" or by the first suffix row of kUnits that fits.
 * get_unit_symbol maps a bare unit name through the same rows and then kUnitNames. readNumberPart
 * hands the words before the unit to decimal::parse or cardinal::words_to_number.
 */
#include "textnorm/src/itn/en/Taggers.h"
#include "textnorm/src/text/TextEdits.h"
#include "textnorm/src/unicode/CaseMapping.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <array>

namespace textnorm::itn::en::measure {

namespace {

// The leading blank makes a suffix match fall on a word start, so "centimeters" never matches the
// row " meters".
struct UnitRow {
  std::string_view spoken;  // begins with one space
  std::string_view symbol;
};

// Suffix matching takes the first row that fits, so longer phrases come
// before the phrases they end with (" kilo watt hours" before " watt hours").
constexpr std::array<UnitRow, 90> kUnits{{
    {" kilo watt hours", "kWh"},
    {" giga watt hours", "gWh"},
    {" mega watt hours", "MWh"},
    {" watt hours", "Wh"},
    {" kilograms force", "kgf"},
    {" astronomical units", "au"},
    {" miles per hour", "mph"},
    {" kilometers per hour", "km/h"},
    {" square kilometers", "km\u00B2"},
    {" square kilometer", "km\u00B2"},
    {" square meters", "m\u00B2"},
    {" square meter", "m\u00B2"},
    {" square feet", "sq ft"},
    {" square foot", "sq ft"},
    {" square miles", "sq mi"},
    {" square mile", "sq mi"},
    {" cubic meters", "m\u00B3"},
    {" cubic meter", "m\u00B3"},
    {" cubic deci meters", "dm\u00B3"},
    {" cubic decimeters", "dm\u00B3"},
    {" peta bytes", "pb"},
    {" petabytes", "pb"},
    {" giga bytes", "gb"},
    {" gigabytes", "gb"},
    {" mega bytes", "mb"},
    {" megabytes", "mb"},
    {" kilo bytes", "kb"},
    {" kilobytes", "kb"},
    {" kilobits", "kb"},
    {" bytes", "b"},
    {" megawatts", "mW"},
    {" megawatt", "mW"},
    {" kilowatts", "kW"},
    {" kilowatt", "kW"},
    {" gigawatts", "gW"},
    {" watts", "W"},
    {" watt", "W"},
    {" horsepower", "hp"},
    {" gigabits per second", "gbps"},
    {" gigabit per second", "gbps"},
    {" megabits per second", "mbps"},
    {" megabit per second", "mbps"},
    {" degrees celsius", "\u00B0C"},
    {" degree celsius", "\u00B0C"},
    {" degrees fahrenheit", "\u00B0F"},
    {" degree fahrenheit", "\u00B0F"},
    {" kelvin", "K"},
    {" megahertz", "mhz"},
    {" kilohertz", "khz"},
    {" hertz", "hz"},
    {" milli volt", "mv"},
    {" millivolts", "mv"},
    {" volts", "v"},
    {" volt", "v"},
    {" mega siemens", "ms"},
    {" micrometers", "\u03BCm"},
    {" micrometer", "\u03BCm"},
    {" nanometers", "nm"},
    {" nanometer", "nm"},
    {" millimeters", "mm"},
    {" millimeter", "mm"},
    {" centimeters", "cm"},
    {" centimeter", "cm"},
    {" kilometers", "km"},
    {" kilometer", "km"},
    {" meters", "m"},
    {" meter", "m"},
    {" feet", "ft"},
    {" foot", "ft"},
    {" miles", "mi"},
    {" mile", "mi"},
    {" ounces", "oz"},
    {" ounce", "oz"},
    {" kilograms", "kg"},
    {" kilogram", "kg"},
    {" grams", "g"},
    {" gram", "g"},
    {" kilo liters", "kl"},
    {" milliliters", "ml"},
    {" milliliter", "ml"},
    {" liters", "l"},
    {" liter", "l"},
    {" c c", "cc"},
    {" hectares", "ha"},
    {" hectare", "ha"},
    {" hours", "h"},
    {" hour", "h"},
    {" lumens", "lm"},
    {" lumen", "lm"},
    {" percent", "%"},
}};

// Unlike the rows of kUnits, a name here has no leading blank and is compared whole, against
// trimmed text.
struct UnitName {
  std::string_view name;
  std::string_view symbol;
};

// Consulted only when no row of the unit table answers.
constexpr std::array<UnitName, 38> kUnitNames{{
    {"foot", "ft"},          {"feet", "ft"},          {"mile", "mi"},          {"miles", "mi"},
    {"hour", "h"},           {"hours", "h"},          {"gram", "g"},           {"grams", "g"},
    {"meter", "m"},          {"meters", "m"},         {"liter", "l"},          {"litre", "l"},
    {"liters", "l"},         {"litres", "l"},         {"second", "s"},         {"seconds", "s"},
    {"minute", "min"},       {"minutes", "min"},      {"hectare", "ha"},       {"hectares", "ha"},
    {"kilogram", "kg"},      {"kilograms", "kg"},     {"kilometer", "km"},     {"kilometers", "km"},
    {"decimeter", "dm"},     {"decimeters", "dm"},    {"deci meter", "dm"},    {"deci meters", "dm"},
    {"nanometer", "nm"},     {"nanometers", "nm"},    {"centimeter", "cm"},    {"centimeters", "cm"},
    {"millimeter", "mm"},    {"millimeters", "mm"},   {"micrometer", "\u03BCm"}, {"micrometers", "\u03BCm"},
    {"milliliter", "ml"},    {"milliliters", "ml"},
}};

// A decimal where a point is spoken, else a whole number.
std::optional<std::string> readNumberPart(std::string_view text) {
  // Trimming lets callers pass the text before a unit phrase with its blank still attached.
  const std::string_view number = unicode::trim(text);
  if (number.find(" point ") != std::string_view::npos || (number.size() >= 6 && number.starts_with("point "))) {
    // decimal::parse also keeps a trailing scale word written after the decimal, so "two point
    // five million" keeps "million" as a word.
    return decimal::parse(number);
  }
  // Any other text must be a whole number, or the measure fails.
  const std::optional<Value> v = cardinal::words_to_number(number);
  if (!v) return std::nullopt;
  return int128::toDecimal(*v);
}

std::optional<std::string> poweredUnit(std::string_view name, std::string_view power) {
  const std::optional<std::string> symbol = get_unit_symbol(name);
  if (!symbol) return std::nullopt;
  // Squared feet and miles take the written forms "sq ft" and "sq mi", not "ft²" or "mi²".
  if (power == "\u00B2" && *symbol == "ft") return "sq ft";
  if (power == "\u00B2" && *symbol == "mi") return "sq mi";
  return *symbol + std::string(power);
}

// "<number> /<unit><power>" for "<number> per square <unit>" and the cubic form.
std::optional<std::string> perPowered(std::string_view t, std::string_view marker, std::string_view power) {
  // The caller has already found `marker` in `t`. For "five per square meter", the number is "5",
  // the symbol is "m", and the result is "5 /m²".
  const std::size_t at = t.find(marker);
  const std::optional<std::string> number = readNumberPart(t.substr(0, at));
  const std::optional<std::string> symbol = get_unit_symbol(t.substr(at + marker.size()));
  if (!number || !symbol) return std::nullopt;
  return *number + " /" + *symbol + std::string(power);
}

}  // namespace

// Each row is copied into owned strings in table order, and the spoken side keeps its leading
// blank.
std::vector<std::pair<std::string, std::string>> get_unit_mappings() {
  std::vector<std::pair<std::string, std::string>> rows;
  rows.reserve(kUnits.size());
  for (const UnitRow& row : kUnits) rows.emplace_back(row.spoken, row.symbol);
  return rows;
}

std::optional<std::string> get_unit_symbol(std::string_view text) {
  const std::string_view unit = unicode::trim(text);
  for (const UnitRow& row : kUnits) {
    const std::string_view phrase = unicode::trim(row.spoken);
    // Both sides are trimmed, so "kilometers" and " kilometers " both give "km". The second test
    // also lets edit::stripSuffixes with "s" answer for the singular of a plural row.
    if (unit == phrase || unit == edit::stripSuffixes(phrase, "s")) return std::string(row.symbol);
  }
  // Names such as "second", "minute" or "litre" have no row in kUnits, so they are answered only
  // here.
  for (const UnitName& name : kUnitNames) {
    if (unit == name.name) return std::string(name.symbol);
  }
  return std::nullopt;
}

std::optional<std::pair<std::string, std::string>> parse_number_and_unit(std::string_view text) {
  std::string_view rest = text;
  std::string sign;
  // Only "minus " gives a sign here, not "negative ". The sign goes before the number string that
  // readNumberPart returns.
  if (rest.size() > 5 && rest.starts_with("minus ")) {
    rest.remove_prefix(6);
    sign = "-";
  }
  std::string unit;
  std::string_view numberPart;
  // Taken before the square and per-table tests, so the whole phrase maps to "mph".
  if (rest.size() >= 15 && rest.ends_with(" miles per hour")) {
    unit = "mph";
    numberPart = rest.substr(0, rest.size() - 15);
  } else if (const std::size_t square = rest.rfind(" square "); square != std::string_view::npos) {
    // The unit after the last " square " must be a whole unit name. For "two square meters" the
    // unit is "m²" and the number part is "two".
    std::optional<std::string> symbol = poweredUnit(rest.substr(square + 8), "\u00B2");
    if (!symbol) return std::nullopt;
    unit = *symbol;
    numberPart = rest.substr(0, square);
  } else if (const std::size_t cubic = rest.rfind(" cubic "); cubic != std::string_view::npos) {
    std::optional<std::string> symbol = poweredUnit(rest.substr(cubic + 7), "\u00B3");
    if (!symbol) return std::nullopt;
    unit = *symbol;
    numberPart = rest.substr(0, cubic);
  } else {
    // The rows are walked in order, and the first whose spoken phrase ends the text wins, so a
    // longer phrase shadows the shorter one it ends with.
    const UnitRow* match = nullptr;
    for (const UnitRow& row : kUnits) {
      // The last byte first: every span of a sentence is asked.
      if (!rest.empty() && rest.back() == row.spoken.back() && rest.ends_with(row.spoken)) {
        match = &row;
        break;
      }
    }
    // When no row ends the text, there is no measure, even if a number is present.
    if (match == nullptr) return std::nullopt;
    unit = match->symbol;
    // Everything before the matched phrase, including its blank, is the number part.
    numberPart = rest.substr(0, rest.size() - match->spoken.size());
  }
  const std::optional<std::string> number = readNumberPart(numberPart);
  if (!number) return std::nullopt;
  return std::pair{sign + *number, unit};
}

std::optional<std::string> parse(std::string_view text) {
  // The tables hold lowercase phrases, while parse_number_and_unit compares bytes as given, so
  // lowering here makes matching ignore case.
  const std::string lower = unicode::toLowerFull(text);
  const std::string_view t = unicode::trim(lower);
  std::optional<std::string> answer;
  if (t.size() >= 15 && t.ends_with(" miles per hour")) {
    if (const std::optional<std::string> n = readNumberPart(t.substr(0, t.size() - 15))) answer = *n + " mph";
  } else if (t.size() >= 38 && t.ends_with(" kilograms force per square centimeter")) {
    if (const std::optional<std::string> n = readNumberPart(t.substr(0, t.size() - 38))) {
      answer = *n + " kgf/cm\u00B2";
    }
  } else if (t.find(" per square ") != std::string_view::npos) {
    // perPowered writes "<number> /<unit><power>" with no unit before the slash.
    answer = perPowered(t, " per square ", "\u00B2");
  } else if (t.find(" per cubic ") != std::string_view::npos) {
    answer = perPowered(t, " per cubic ", "\u00B3");
  } else if (const std::size_t per = t.find(" per "); per != std::string_view::npos) {
    // For "sixty kilometers per hour" the quantity is ("60", "km") and the symbol is "h", giving
    // "60 km/h".
    const auto quantity = parse_number_and_unit(t.substr(0, per));
    const std::optional<std::string> symbol = get_unit_symbol(t.substr(per + 5));
    if (quantity && symbol) answer = quantity->first + " " + quantity->second + "/" + *symbol;
  }
  // A failed compound reading is not final: the whole text is tried again as a plain number and
  // unit.
  if (answer) return answer;
  const auto quantity = parse_number_and_unit(t);
  if (!quantity) return std::nullopt;
  return quantity->first + " " + quantity->second;
}

}  // namespace textnorm::itn::en::measure
