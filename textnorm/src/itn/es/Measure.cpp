/*
 * Converts spoken Spanish measurements into numbers with unit symbols. parse first tries an
 * addition or subtraction equation, then takes off a "menos" sign. It then tries these forms in
 * order: "and a half" amounts, a fraction "de" a unit, a decimal with "coma" before a unit, and a
 * plain amount before a unit. Each form scans UNITS in table order and stops at the first name the
 * text ends with.
 */
#include "textnorm/src/itn/SpokenText.h"
#include "textnorm/src/itn/es/Taggers.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <limits>
#include <vector>

namespace textnorm::itn::es::measure {

namespace {

// All spoken names of a unit map to one written symbol.
struct Unit {
  std::vector<std::string_view> names;
  std::string_view symbol;
};

// The first unit whose name fits wins, so a longer name always comes before
// a unit whose name ends it.
const std::vector<Unit>& UNITS() {
  static const std::vector<Unit> table{
      {{"kilómetros por hora", "kilómetro por hora"}, "kph"},
      {{"millas por hora", "milla por hora"}, "mph"},
      {{"metros por hora", "metro por hora"}, "m/h"},
      {{"metros cúbicos", "metro cúbico"}, "m³"},
      {{"kilómetros", "kilómetro"}, "km"},
      {{"centímetros", "centímetro"}, "cm"},
      {{"milímetros", "milímetro"}, "mm"},
      {{"metros", "metro"}, "m"},
      {{"kilogramos", "kilogramo", "kilos", "kilo"}, "kg"},
      {{"gramos", "gramo"}, "g"},
      {{"mililitros", "mililitro"}, "ml"},
      {{"litros", "litro"}, "l"},
      {{"horas", "hora"}, "h"},
      {{"segundos", "segundo"}, "s"},
      {{"minutos", "minuto"}, "min"},
      {{"grados farenheit", "grado farenheit"}, "° F"},
      {{"grados celsius", "grado celsius"}, "° C"},
      {{"grados", "grado"}, "°"},
      {{"por ciento", "porciento"}, "%"},
      {{"millas", "milla"}, "mi"},
  };
  return table;
}

// Trims the words before reading them as a cardinal number.
std::optional<Value> number(std::string_view words) { return cardinal::words_to_number(unicode::trim(words)); }

// " es igual a " is 12 bytes. "dos más tres es igual a cinco" gives "2 + 3 = 5". " más " is
// searched for before " menos ".
std::optional<std::string> equation(std::string_view t) {
  const std::size_t equals = t.find(" es igual a ");
  if (equals == std::string_view::npos) return std::nullopt;
  const std::string_view left = unicode::trim(t.substr(0, equals));
  const std::optional<Value> result = number(t.substr(equals + 12));
  if (!result) return std::nullopt;
  for (const auto& [word, sign] : {std::pair{" más ", " + "}, std::pair{" menos ", " - "}}) {
    const std::size_t at = left.find(word);
    if (at == std::string_view::npos) continue;
    const std::optional<Value> a = number(left.substr(0, at));
    const std::optional<Value> b = number(left.substr(at + std::string_view(word).size()));
    // If either operand fails to parse, the equation gives nothing, and the other operator is not
    // tried.
    if (!a || !b) return std::nullopt;
    return int128::toDecimal(*a) + sign + int128::toDecimal(*b) + " = " + int128::toDecimal(*result);
  }
  return std::nullopt;
}

// Handles both word orders: "dos metros y medio" and "dos y medio metros" both give "2 1/2 m".
std::optional<std::string> halves(std::string_view sign, std::string_view s) {
  for (const Unit& unit : UNITS()) {
    for (std::string_view name : unit.names) {
      std::optional<std::string_view> amount;
      for (std::string_view half : {" y medio", " y media"}) {
        const std::string pattern = " " + std::string(name) + std::string(half);
        if (s.ends_with(pattern)) amount = trimmedBefore(s, pattern);
      }
      // The second order, where " y medio" or " y media" comes before the unit name.
      if (!amount && s.ends_with(name)) {
        const std::string_view before = trimmedBefore(s, name);
        if (before.size() > 7 && (before.ends_with(" y medio") || before.ends_with(" y media"))) {
          amount = trimmedBefore(before, " y medio");  // " y media" is as long
        }
      }
      if (!amount) continue;
      const std::optional<Value> value = number(*amount);
      // An unreadable amount ends the whole search, so later units are not tried.
      if (!value) return std::nullopt;
      return std::string(sign) + int128::toDecimal(*value) + " 1/2 " + std::string(unit.symbol);
    }
  }
  return std::nullopt;
}

// "tres cuartos de litro" gives "3/4 l". It receives the full text, so fraction::parse handles any
// "menos" itself.
std::optional<std::string> fractionOfUnit(std::string_view t) {
  for (const Unit& unit : UNITS()) {
    for (std::string_view name : unit.names) {
      const std::string pattern = " de " + std::string(name);
      if (!t.ends_with(pattern)) continue;
      if (std::optional<std::string> f = fraction::parse(trimmedBefore(t, pattern))) {
        return *f + " " + std::string(unit.symbol);
      }
    }
  }
  return std::nullopt;
}

// Runs only when " coma " is present. "dos coma cinco metros" gives "2,5 m", and decimal::parse
// reads any sign.
std::optional<std::string> decimalOfUnit(std::string_view t) {
  if (t.find(" coma ") == std::string_view::npos) return std::nullopt;
  for (const Unit& unit : UNITS()) {
    for (std::string_view name : unit.names) {
      if (!t.ends_with(name)) continue;
      if (std::optional<std::string> d = decimal::parse(trimmedBefore(t, name))) {
        return *d + " " + std::string(unit.symbol);
      }
    }
  }
  return std::nullopt;
}

// "un" and "una" give 1. Amounts above the largest 64-bit value are refused. "cinco kilómetros"
// gives "5 km".
std::optional<std::string> quantity(std::string_view sign, std::string_view s) {
  for (const Unit& unit : UNITS()) {
    for (std::string_view name : unit.names) {
      if (!s.ends_with(name)) continue;
      const std::string_view amount = trimmedBefore(s, name);
      if (amount.empty()) continue;
      const std::optional<Value> value = amount == "un" || amount == "una" ? Value{1} : number(amount);
      if (!value || *value > std::numeric_limits<std::int64_t>::max()) return std::nullopt;
      return std::string(sign) + int128::toDecimal(*value) + " " + std::string(unit.symbol);
    }
  }
  return std::nullopt;
}

}  // namespace

// The equation is tried on the text before the sign is removed. halves and quantity get the sign
// from here, while the fraction and decimal forms get the unstripped text.
std::optional<std::string> parse(std::string_view text) {
  const std::string t = lowerTrimmed(text);
  if (std::optional<std::string> answer = equation(t)) return answer;
  // "menos " is six bytes, which is the length that substr(6) removes.
  const bool negative = t.size() >= 6 && t.starts_with("menos ");
  const std::string_view sign = negative ? "-" : "";
  const std::string_view s = negative ? std::string_view(t).substr(6) : std::string_view(t);
  if (std::optional<std::string> answer = halves(sign, s)) return answer;
  if (std::optional<std::string> answer = fractionOfUnit(t)) return answer;
  if (std::optional<std::string> answer = decimalOfUnit(t)) return answer;
  return quantity(sign, s);
}

}  // namespace textnorm::itn::es::measure
