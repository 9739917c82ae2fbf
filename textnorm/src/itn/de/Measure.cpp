/*
 * Reads a spoken quantity with a unit into a number and a symbol. parse tries, in order, a rate "X
 * pro Y", a compound unit from COMPOUND_UNITS, and a simple unit from UNITS with an optional
 * leading "minus". Each step reads its number through parse_number_value, which in turn uses the
 * fraction, decimal and cardinal taggers.
 */
#include "textnorm/src/itn/SpokenText.h"
#include "textnorm/src/itn/de/Taggers.h"
#include "textnorm/src/unicode/WhiteSpace.h"

namespace textnorm::itn::de::measure {

namespace {

struct Unit {
  std::string_view spoken;
  std::string_view symbol;
};

// Matched as the end of the text, so every prefixed unit comes before its
// base unit ("kilometer" before "meter").
constexpr Unit UNITS[] = {
    {"kilowattstunden", "kwh"}, {"kilowattstunde", "kwh"}, {"mikrometer", "μm"}, {"millimeter", "mm"},
    {"zentimeter", "cm"},       {"kilometer", "km"},       {"millivolt", "mv"},  {"milliliter", "ml"},
    {"kilogramm", "kg"},        {"milligramm", "mg"},      {"meter", "m"},       {"gramm", "g"},
    {"tonnen", "t"},            {"tonne", "t"},            {"liter", "l"},       {"stunden", "h"},
    {"stunde", "h"},            {"minuten", "min"},        {"minute", "min"},    {"sekunden", "s"},
    {"sekunde", "s"},           {"hertz", "hz"},           {"volt", "v"},        {"watt", "w"},
    {"fuß", "ft"},              {"fuss", "ft"},
};

constexpr Unit COMPOUND_UNITS[] = {
    {"kilometer pro stunde", "km/h"}, {"meter pro sekunde", "m/s"}, {"quadrat kilometer", "km²"},
    {"quadrat meter", "m²"},          {"kubik zentimeter", "cm³"},  {"kubik meter", "m³"},
};

// Units that may follow "pro" besides the simple ones.
constexpr Unit RATE_UNITS[] = {
    {"kubik meter", "m³"}, {"quadrat meter", "m²"}, {"kubik zentimeter", "cm³"}, {"quadrat kilometer", "km²"},
};

// Units allowed after "pro": the multiword ones in RATE_UNITS first, then any simple unit.
std::optional<std::string_view> rateSymbol(std::string_view unit) {
  for (const Unit& u : RATE_UNITS) {
    if (unit == u.spoken) return u.symbol;
  }
  for (const Unit& u : UNITS) {
    if (unit == u.spoken) return u.symbol;
  }
  return std::nullopt;
}

}  // namespace

// A fraction is tried first, and then any text with "komma" goes to decimal::parse, whose answer,
// even an empty one, is final. A text ending in one of four scale words keeps that word when
// takesScaleWord accepts the number before it; otherwise the plain cardinal reading is tried, and
// "null" gives "0" when that reader gives nothing.
std::optional<std::string> parse_number_value(std::string_view text) {
  if (text.empty()) return std::nullopt;
  if (std::optional<std::string> f = fraction::parse(text)) return f;
  if (text.find("komma") != std::string_view::npos) return decimal::parse(text);
  for (std::string_view scale : {"millionen", "million", "milliarden", "milliarde"}) {
    if (!text.ends_with(scale)) continue;
    if (const std::optional<Value> value = cardinal::words_to_number(trimmedBefore(text, scale));
        value && takesScaleWord(*value)) {
      return int128::toDecimal(*value) + " " + std::string(scale);
    }
    break;
  }
  if (const std::optional<Value> value = cardinal::words_to_number(text)) return int128::toDecimal(*value);
  if (text == "null") return "0";
  return std::nullopt;
}

std::optional<std::string> parse(std::string_view text) {
  const std::string lower = lowerTrimmed(text);
  std::string_view rest = lower;
  // The rate step answers only when both the unit after " pro " and the number before it read,
  // giving "10 /h" for "zehn pro stunde". Otherwise the text goes on to the compound units, where
  // "kilometer pro stunde" is matched whole.
  if (const std::size_t pro = rest.find(" pro "); pro != std::string_view::npos) {
    const std::optional<std::string_view> symbol = rateSymbol(unicode::trim(rest.substr(pro + 5)));
    const std::optional<std::string> number =
        symbol ? parse_number_value(unicode::trim(rest.substr(0, pro))) : std::nullopt;
    if (number) return *number + " /" + std::string(*symbol);
  }
  for (const Unit& unit : COMPOUND_UNITS) {
    if (!rest.ends_with(unit.spoken)) continue;
    if (const std::optional<std::string> number = parse_number_value(trimmedBefore(rest, unit.spoken))) {
      return *number + " " + std::string(unit.symbol);
    }
  }
  std::string sign;
  // The sign is taken off only here, before the simple units; rates and compounds do not get it at
  // this point.
  if (rest.size() > 5 && rest.starts_with("minus ")) {
    rest.remove_prefix(6);
    sign = "-";
  }
  for (const Unit& unit : UNITS) {
    if (!rest.ends_with(unit.spoken)) continue;
    const std::optional<std::string> number = parse_number_value(trimmedBefore(rest, unit.spoken));
    // The first unit the text ends with decides: if its number fails, no shorter unit is tried.
    if (!number) return std::nullopt;
    return sign + *number + " " + std::string(unit.symbol);
  }
  return std::nullopt;
}

}  // namespace textnorm::itn::de::measure
