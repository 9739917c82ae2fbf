/*
 * Writes spoken French measurements as a number followed by a unit symbol, e.g. "cinq kilomètres
 * par heure" becomes "5 km/h". parse tries three suffix tables in turn: rates ("par …"), then
 * speeds, then plain units. A leading "moins" is allowed only with plain units. withEnding takes
 * the first entry in a table that the text ends with and reads the words before it with
 * parse_number_value. If those words do not parse, that table gives nothing and parse moves on to
 * the next table.
 */
#include "textnorm/src/itn/SpokenText.h"
#include "textnorm/src/itn/fr/Taggers.h"

#include <array>

namespace textnorm::itn::fr::measure {

namespace {

using Unit = std::pair<std::string_view, std::string_view>;

// Every spoken ending begins with a blank, so "kilomètres" never ends in
// " mètres".
constexpr std::array<Unit, 9> kRates{{
    {" par kilomètre carré", "/km²"}, {" par mètre carré", "/m²"}, {" par mètre cube", "/m³"},
    {" par kilomètre", "/km"},        {" par mètre", "/m"},        {" par seconde", "/s"},
    {" par heure", "/h"},             {" par minute", "/min"},     {" par litre", "/l"},
}};

// Speeds are tried after rates. "cinq kilomètres par heure" first matches " par heure", but "cinq
// kilomètres" is not a number, so the rate fails and the speed entry is used.
constexpr std::array<Unit, 6> kSpeeds{{
    {" kilomètres par heure", "km/h"}, {" kilomètre par heure", "km/h"}, {" kilomètres heure", "km/h"},
    {" kilomètre heure", "km/h"},      {" mètres par seconde", "m/s"},   {" mètre par seconde", "m/s"},
}};

constexpr std::array<Unit, 51> kUnits{{
    // Areas and volumes first.
    {" kilomètres carrés", "km²"},
    {" kilomètre carré", "km²"},
    {" mètres carrés", "m²"},
    {" mètre carré", "m²"},
    {" centimètres carrés", "cm²"},
    {" centimètre carré", "cm²"},
    {" mètres cubes", "m³"},
    {" mètre cube", "m³"},
    {" centimètres cubes", "cm³"},
    {" centimètre cube", "cm³"},
    {" kilomètres", "km"},
    {" kilomètre", "km"},
    {" mètres", "m"},
    {" mètre", "m"},
    {" centimètres", "cm"},
    {" centimètre", "cm"},
    {" millimètres", "mm"},
    {" millimètre", "mm"},
    {" micromètres", "µm"},
    {" micromètre", "µm"},
    {" kilogrammes", "kg"},
    {" kilogramme", "kg"},
    {" grammes", "g"},
    {" gramme", "g"},
    {" tonnes", "t"},
    {" tonne", "t"},
    {" litres", "l"},
    {" litre", "l"},
    {" millilitres", "ml"},
    {" millilitre", "ml"},
    {" heures", "h"},
    {" heure", "h"},
    {" minutes", "min"},
    {" minute", "min"},
    {" secondes", "s"},
    {" seconde", "s"},
    {" degrés celsius", "°C"},
    {" degré celsius", "°C"},
    {" degrés", "°"},
    {" degré", "°"},
    {" gigaoctets", "Go"},
    {" gigaoctet", "Go"},
    {" mégaoctets", "Mo"},
    {" mégaoctet", "Mo"},
    {" kilooctets", "Ko"},
    {" kilooctet", "Ko"},
    {" kilowatts", "kW"},
    {" kilowatt", "kW"},
    {" watts", "W"},
    {" watt", "W"},
    {" pourcent", "%"},
}};

template <std::size_t N>
const Unit* endingOf(std::string_view text, const std::array<Unit, N>& units) {
  // Only the first matching entry is used; a later entry in the same table is never tried, even
  // when the number fails.
  for (const Unit& unit : units) {
    if (text.ends_with(unit.first)) return &unit;
  }
  return nullptr;
}

template <std::size_t N>
std::optional<std::string> withEnding(std::string_view text, const std::array<Unit, N>& units) {
  const Unit* unit = endingOf(text, units);
  if (unit == nullptr) return std::nullopt;
  const std::optional<std::string> number = parse_number_value(trimmedBefore(text, unit->first));
  if (!number) return std::nullopt;
  return *number + " " + std::string(unit->second);
}

}  // namespace

std::optional<std::string> parse_number_value(std::string_view text) {
  // Empty words give no number. Both spellings of zero give "0".
  if (text.empty()) return std::nullopt;
  if (text == "zero" || text == "zéro") return "0";
  // Any text containing "virgule" goes to the decimal reader, which also reads a trailing scale
  // word.
  if (text.find("virgule") != std::string_view::npos) return decimal::parse(text);
  const std::optional<Value> value = cardinal::words_to_number(text);
  if (!value) return std::nullopt;
  return grouped_digits(*value);
}

std::optional<std::string> parse(std::string_view text) {
  const std::string t = lowerTrimmed(text);
  if (std::optional<std::string> rate = withEnding(t, kRates)) return rate;
  if (std::optional<std::string> speed = withEnding(t, kSpeeds)) return speed;
  std::string_view rest = t;
  // For example "moins cinq degrés" gives "-5 °".
  const bool negative = rest.starts_with("moins ");
  if (negative) rest.remove_prefix(6);
  std::optional<std::string> quantity = withEnding(rest, kUnits);
  if (!quantity) return std::nullopt;
  return (negative ? "-" : "") + *quantity;
}

}  // namespace textnorm::itn::fr::measure
