/*
 * Converts spoken Spanish money amounts into currency symbols and numbers. parse refuses
 * single-word texts, then runs a fixed list of steps on the lowercased text and returns the first
 * answer. The steps cover two separate amounts, a scale amount with "de", large totals, whole
 * amounts with cents, bare cents after a name, amounts with "con", plain amounts, and cents alone.
 * Each step walks CURRENCIES in table order. A step that finds its pattern but cannot read the
 * numbers returns nothing at once, and parse moves on to the next step.
 */
#include "textnorm/src/itn/SpokenText.h"
#include "textnorm/src/itn/es/Taggers.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <span>
#include <vector>

namespace textnorm::itn::es::money {

namespace {

// An empty subunits list means the currency is read only in whole amounts.
struct Currency {
  std::vector<std::string_view> names;
  std::string_view symbol;
  std::vector<std::string_view> subunits;
};

// The first currency whose name fits wins, so longer names come first.
const std::vector<Currency>& CURRENCIES() {
  // "dólar" and "peso" both write "$", so the output does not show which one was spoken.
  static const std::vector<Currency> table{
      {{"dólares estadounidenses", "dólares americanos"}, "US$", {"centavos", "centavo"}},
      {{"pesos mexicanos", "peso mexicano"}, "Mex$", {"centavos", "centavo"}},
      {{"dólar", "dólares"}, "$", {"centavos", "centavo", "céntimos", "céntimo"}},
      {{"euro", "euros"}, "€", {"centavos", "centavo", "céntimos", "céntimo"}},
      {{"peso", "pesos"}, "$", {"centavos", "centavo"}},
      {{"yen", "yenes"}, "¥", {"centavos", "centavo"}},
      {{"peseta", "pesetas"}, "₧", {}},
      {{"colón", "colones"}, "₡", {}},
      {{"won", "wones"}, "₩", {"chon", "chones"}},
      {{"quetzal", "quetzales"}, "q", {}},
  };
  return table;
}

// Trims the words before reading them as a cardinal number.
std::optional<Value> number(std::string_view words) { return cardinal::words_to_number(unicode::trim(words)); }

std::optional<std::string> digitWord(std::string_view word) {
  if (const std::optional<int> digit = cardinal::word_to_digit(word)) return std::to_string(*digit);
  return std::nullopt;
}

// A whole amount and its cents. Cents of 100 or more have no place after the
// comma ("$0,105" would be another amount), so they give nothing.
std::optional<std::string> withCents(std::string_view symbol, std::optional<Value> whole, std::optional<Value> cents) {
  // A missing whole part or missing cents also gives nothing. The cents are written by twoDigits
  // after a comma.
  if (!whole || !cents || *cents > 99) return std::nullopt;
  return std::string(symbol) + int128::toDecimal(*whole) + "," + twoDigits(*cents);
}

// Cents with no whole amount are written with a whole part of 0.
std::optional<std::string> centsAlone(std::string_view symbol, std::optional<Value> cents) {
  return withCents(symbol, Value{0}, cents);
}

// "cinco dólares y tres dólares" gives "$5 y $3". Requiring the rest to end with the same name
// keeps "veinte dólares y cinco centavos" out of this step.
std::optional<std::string> twoAmounts(std::string_view t) {
  for (const Currency& c : CURRENCIES()) {
    for (std::string_view name : c.names) {
      const std::string pattern = " " + std::string(name) + " y ";
      const std::size_t at = t.find(pattern);
      if (at == std::string_view::npos) continue;
      const std::string_view rest = t.substr(at + pattern.size());
      if (!rest.ends_with(name)) continue;
      const std::optional<Value> first = number(t.substr(0, at));
      const std::optional<Value> second = number(trimmedBefore(rest, name));
      if (!first || !second) return std::nullopt;
      return std::string(c.symbol) + int128::toDecimal(*first) + " y " + std::string(c.symbol) +
             int128::toDecimal(*second);
    }
  }
  return std::nullopt;
}

// "tres millones de dólares" gives "$3 millones". With a point, "dos punto cinco millones de
// euros" gives "€2.5 millones". " punto " is 7 bytes.
std::optional<std::string> scaleWithDe(std::string_view t) {
  for (const Currency& c : CURRENCIES()) {
    for (std::string_view name : c.names) {
      const std::string pattern = "de " + std::string(name);
      if (!t.ends_with(pattern)) continue;
      const std::string_view amount = trimmedBefore(t, pattern);
      for (std::string_view scale : {"millones", "millón", "billones", "billón"}) {
        if (!amount.ends_with(scale)) continue;
        const std::string_view num = trimmedBefore(amount, scale);
        const std::size_t point = num.find(" punto ");
        if (point == std::string_view::npos) {
          const std::optional<Value> value = number(num);
          if (!value) return std::nullopt;
          return std::string(c.symbol) + int128::toDecimal(*value) + " " + std::string(scale);
        }
        const std::optional<Value> whole = number(num.substr(0, point));
        if (!whole) return std::nullopt;
        std::string digits;
        // Each word after the point is added as a digit word if possible, or otherwise as a whole
        // number.
        for (std::string_view word : unicode::splitWhiteSpace(num.substr(point + 7))) {
          if (std::optional<std::string> d = digitWord(word)) {
            digits += *d;
          } else if (const std::optional<Value> v = number(word)) {
            digits += int128::toDecimal(*v);
          } else {
            return std::nullopt;
          }
        }
        return std::string(c.symbol) + int128::toDecimal(*whole) + "." + digits + " " + std::string(scale);
      }
    }
  }
  return std::nullopt;
}

// Scale words are found as substrings, so "mil" also matches inside "millones". Only totals of
// 1000 or more are returned, and smaller totals move on to the next name. "dos mil euros" gives
// "€2000".
std::optional<std::string> largeAmount(std::string_view t) {
  for (const Currency& c : CURRENCIES()) {
    for (std::string_view name : c.names) {
      if (!t.ends_with(name)) continue;
      const std::string_view amount = trimmedBefore(t, name);
      if (amount.empty()) continue;
      bool large = false;
      for (std::string_view scale : {"millones", "millón", "mil", "billones", "billón"}) {
        large = large || amount.find(scale) != std::string_view::npos;
      }
      if (!large) continue;
      const std::optional<Value> value = number(amount);
      if (!value) return std::nullopt;
      if (*value >= 1000) return std::string(c.symbol) + int128::toDecimal(*value);
    }
  }
  return std::nullopt;
}

// Example: for "diez euros con cincuenta céntimos", r is "diez euros con cincuenta". Every pattern
// for "euro" fails because of the joint after it, and "euros con " splits r into 10 and 50.
std::optional<std::string> withSubunits(std::string_view t) {
  for (const Currency& c : CURRENCIES()) {
    for (std::string_view subunit : c.subunits) {
      if (!t.ends_with(subunit)) continue;
      const std::string_view r = trimmedBefore(t, subunit);
      for (std::string_view name : c.names) {
        // Joints are tried in this order, so the bare space comes last.
        for (std::string_view joint : {" y ", " con ", " "}) {
          const std::string pattern = std::string(name) + std::string(joint);
          const std::size_t at = r.find(pattern);
          if (at == std::string_view::npos) continue;
          // The first pattern found decides, and its result is returned even if it is empty.
          return withCents(c.symbol, number(r.substr(0, at)), number(r.substr(at + pattern.size())));
        }
      }
    }
  }
  return std::nullopt;
}

bool endsWithSubunit(const Currency& c, std::string_view t) {
  for (std::string_view subunit : c.subunits) {
    if (t.ends_with(subunit)) return true;
  }
  return false;
}

// "diez euros cincuenta" gives withCents("€", 10, 50). Texts ending with one of the currency's own
// subunits are skipped here and left to other steps.
std::optional<std::string> bareCents(std::string_view t) {
  for (const Currency& c : CURRENCIES()) {
    for (std::string_view name : c.names) {
      const std::string pattern = " " + std::string(name) + " ";
      const std::size_t at = t.find(pattern);
      if (at == std::string_view::npos || endsWithSubunit(c, t)) continue;
      return withCents(c.symbol, number(t.substr(0, at)), number(t.substr(at + pattern.size())));
    }
  }
  return std::nullopt;
}

}  // namespace

// "cinco euros con veinte" splits into the whole 5 and the cents 20.
std::optional<std::string> parse_con_amount(std::string_view t) {
  for (const Currency& c : CURRENCIES()) {
    for (std::string_view name : c.names) {
      const std::string pattern = " " + std::string(name) + " con ";
      const std::size_t at = t.find(pattern);
      if (at == std::string_view::npos) continue;
      return withCents(c.symbol, number(t.substr(0, at)), number(t.substr(at + pattern.size())));
    }
  }
  return std::nullopt;
}

// "cinco euros" gives "€5". The first name the text ends with decides, even if its amount does not
// parse.
std::optional<std::string> parse_simple(std::string_view t) {
  for (const Currency& c : CURRENCIES()) {
    for (std::string_view name : c.names) {
      if (!t.ends_with(name)) continue;
      const std::string_view amount = trimmedBefore(t, name);
      if (amount.empty()) continue;
      const std::optional<Value> value = number(amount);
      if (!value) return std::nullopt;
      return std::string(c.symbol) + int128::toDecimal(*value);
    }
  }
  return std::nullopt;
}

// Uses a fixed symbol for each ending. It runs before parse_subunit_only, so "centavos" gets "$"
// rather than the "US$" of the first currency in the table.
std::optional<std::string> parse_cents_only(std::string_view t) {
  static constexpr std::pair<std::string_view, std::string_view> ENDINGS[] = {
      {"centavos", "$"}, {"centavo", "$"}, {"céntimos", "€"}, {"céntimo", "€"}};
  for (const auto& [ending, symbol] : ENDINGS) {
    if (!t.ends_with(ending)) continue;
    const std::string_view amount = trimmedBefore(t, ending);
    if (amount.empty()) continue;
    // An unreadable amount gives nothing, and the other endings are not tried.
    return centsAlone(symbol, number(amount));
  }
  return std::nullopt;
}

// Reaches subunits that parse_cents_only does not know, such as "chon" and "chones" for "₩".
std::optional<std::string> parse_subunit_only(std::string_view t) {
  for (const Currency& c : CURRENCIES()) {
    for (std::string_view subunit : c.subunits) {
      if (!t.ends_with(subunit)) continue;
      const std::string_view amount = trimmedBefore(t, subunit);
      if (amount.empty()) continue;
      return centsAlone(c.symbol, number(amount));
    }
  }
  return std::nullopt;
}

std::optional<std::string> parse(std::string_view text) {
  const std::string t = lowerTrimmed(text);
  if (t.find(' ') == std::string::npos) return std::nullopt;
  using Step = std::optional<std::string> (*)(std::string_view);
  // Order matters. scaleWithDe comes before largeAmount, so a "de" phrase keeps its scale word.
  // twoAmounts comes first, so a second amount is not read as cents.
  static constexpr Step STEPS[] = {twoAmounts,       scaleWithDe,  largeAmount,      withSubunits,
                                   bareCents,        parse_con_amount, parse_simple, parse_cents_only,
                                   parse_subunit_only};
  for (Step step : STEPS) {
    if (std::optional<std::string> answer = step(t)) return answer;
  }
  return std::nullopt;
}

}  // namespace textnorm::itn::es::money
