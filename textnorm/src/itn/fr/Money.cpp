/*
 * Writes spoken French sums of money with the currency symbol after the amount, e.g. "douze euros
 * et cinquante centimes" becomes "12,50 €". parse first tries scalePhrase, which turns only the
 * number into digits and keeps a scale word and what follows it as words. It then tries each entry
 * of CURRENCIES in order and returns the first answer. For each name, withCurrency tries a major
 * amount joined by "et" to a minor amount, then one joined by a blank, then an amount ending in
 * the name. Last, if allowed, it tries an amount in minor units alone.
 */
#include "textnorm/src/itn/SpokenText.h"
#include "textnorm/src/itn/fr/Taggers.h"
#include "textnorm/src/text/TextEdits.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <algorithm>
#include <array>
#include <vector>

namespace textnorm::itn::fr::money {

namespace {

struct Currency {
  // Each spoken name of the currency, plural first; names may be several words.
  std::vector<std::string_view> names;
  std::string_view symbol;
  // Minor-unit names; empty when the currency has none.
  std::vector<std::string_view> minorNames;
  // Whether an amount in minor units with no major part, such as "cinquante centimes", is
  // accepted.
  bool minorAlone;
};

// The order matters where minor names are shared: "centimes" alone is tried for euros before Swiss
// francs, so it always gives "€".
const std::vector<Currency>& CURRENCIES() {
  static const std::vector<Currency> table{
      {{"euros", "euro"}, "€", {"centimes", "centime"}, true},
      {{"dollars", "dollar"}, "$", {}, false},
      {{"livres", "livre"}, "£", {"pence"}, true},
      {{"francs suisses", "franc suisse"}, "CHF", {"centimes", "centime"}, true},
      {{"wons", "won"}, "₩", {}, false},
      {{"yens", "yen"}, "¥", {}, false},
  };
  return table;
}

constexpr std::array<std::string_view, 10> kScales{
    "trillions", "trillion", "billiards", "billiard", "billions", "billion",
    "milliards", "milliard", "millions",  "million",
};

std::string filled(std::string_view before, std::string_view word, std::string_view after) {
  return std::string(before) + std::string(word) + std::string(after);
}

bool isDigits(std::string_view text) {
  // True only for a non-empty run of ASCII digits.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "{},{:0>2} {}". Only a whole major amount and a whole minor amount below
// 100 are written so: anything else would be written at another value.
std::optional<std::string> majorAndMinor(std::string_view majorWords, std::string_view minorWords,
                                         std::string_view symbol) {
  const std::optional<std::string> major = parse_money_number(majorWords);
  const std::optional<std::string> minor = parse_money_number(minorWords);
  // A major amount containing a decimal comma cannot take a minor part.
  if (!major || !minor || major->find(',') != std::string::npos) return std::nullopt;
  // For example "douze" and "cinq" give "12,05 €", while "cent" as a minor amount is rejected.
  if (!isDigits(*minor) || minor->size() > 2) return std::nullopt;
  return *major + "," + (minor->size() < 2 ? "0" : "") + *minor + " " + std::string(symbol);
}

std::optional<std::string> scalePhrase(std::string_view t) {
  std::string t2(t);
  // Hyphenated scales such as "trois-millions" are first split to "trois millions".
  for (std::string_view scale : kScales) t2 = edit::replaceAll(t2, filled("-", scale, ""), filled(" ", scale, ""));
  for (std::string_view scale : kScales) {
    // For example "trois millions d'euros" gives "3 millions d'euros". The amount is turned into
    // digits, and the scale word and everything after it are copied unchanged.
    for (std::string_view joiner : {" de ", " d'", " d\u2019"}) {
      const std::size_t at = t2.find(filled(" ", scale, joiner));
      if (at == std::string::npos) continue;
      const std::optional<std::string> amount = parse_money_number(std::string_view(t2).substr(0, at));
      // An unreadable amount ends the scale form, and parse goes on to the currencies.
      if (!amount) return std::nullopt;
      return *amount + " " + t2.substr(at + 1);
    }
  }
  return std::nullopt;
}

// The answer of one currency, or nothing when it is given up or not named.
std::optional<std::string> withCurrency(std::string_view t, const Currency& currency) {
  for (std::string_view name : currency.names) {
    const std::string joined = filled(" ", name, " et ");
    if (const std::size_t at = t.find(joined); at != std::string_view::npos) {
      const std::string_view before = t.substr(0, at);
      const std::string_view r = t.substr(at + joined.size());
      const auto minorName = std::find_if(currency.minorNames.begin(), currency.minorNames.end(),
                                          [&](std::string_view minor) { return r.ends_with(minor); });
      // When the words after "et" end in a minor name, the words before that name are the minor
      // amount.
      if (minorName != currency.minorNames.end()) {
        return majorAndMinor(before, trimmedBefore(r, *minorName), currency.symbol);
      }
      // Without a minor name, a number after "et" is still read as the minor amount: "deux euros
      // et cinquante" gives "2,50 €". Otherwise the next forms are tried.
      if (parse_money_number(r)) return majorAndMinor(before, r, currency.symbol);
    }
    const std::string between = filled(" ", name, " ");
    // The name must be followed by more words. If the pair fails, the ending form is still tried.
    if (const std::size_t at = t.find(between); at != std::string_view::npos && at + between.size() < t.size()) {
      if (std::optional<std::string> answer =
              majorAndMinor(t.substr(0, at), t.substr(at + between.size()), currency.symbol)) {
        return answer;
      }
    }
    const std::string ending = filled(" ", name, "");
    if (t.ends_with(ending)) {
      const std::optional<std::string> amount = parse_money_number(trimmedBefore(t, ending));
      // An amount that fails before a matching name ends this currency; its other names are not
      // tried.
      if (!amount) return std::nullopt;
      return *amount + " " + std::string(currency.symbol);
    }
  }
  if (!currency.minorAlone) return std::nullopt;
  for (std::string_view minor : currency.minorNames) {
    const std::string ending = filled(" ", minor, "");
    if (!t.ends_with(ending)) continue;
    const std::optional<Value> value = cardinal::words_to_number(trimmedBefore(t, ending));
    // Minor amounts of 100 or more, and unreadable ones, move on to the next minor name.
    if (!value || *value >= 100) continue;
    return "0," + twoDigits(*value) + " " + std::string(currency.symbol);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> parse_money_number(std::string_view text) {
  const std::string t = lowerTrimmed(text);
  if (t.empty()) return std::nullopt;
  if (t == "zero" || t == "zéro") return "0";
  // Amounts with "virgule" go to the decimal reader.
  if (t.find(" virgule ") != std::string::npos || t.find("virgule ") != std::string::npos) {
    return decimal::parse(t);
  }
  const std::optional<Value> value = cardinal::words_to_number(t);
  if (!value) return std::nullopt;
  return grouped_digits(*value);
}

std::optional<std::string> parse(std::string_view text) {
  const std::string t = lowerTrimmed(text);
  if (std::optional<std::string> answer = scalePhrase(t)) return answer;
  for (const Currency& currency : CURRENCIES()) {
    if (std::optional<std::string> answer = withCurrency(t, currency)) return answer;
  }
  return std::nullopt;
}

}  // namespace textnorm::itn::fr::money
