#include "textnorm/grammars/fr/FrenchAmountClasses.h"

#include "textnorm/grammars/common/JoinedNumbers.h"
#include "textnorm/grammars/common/NumberGrammar.h"
#include "textnorm/grammars/common/TokenFrame.h"
#include "textnorm/grammars/en/TaggedText.h"
#include "textnorm/grammars/fr/FrenchNumbers.h"

#include <fst/difference.h>

#include <array>
#include <string>

namespace textnorm::grammars::fr {

namespace {

Fst digit() { return byteRange('0', '9'); }

std::string twoDigits(std::uint64_t n) {
  return std::string{static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
}

// White space, no-break spaces included, or none: "5 €", "5\u00A0€", "5€".
Fst gap() { return optional(unite({someSpaces(), erase("\u00A0"), erase("\u202F")})); }

// Every text but "1" (an acceptor).
Fst notOne() { return unite({oneOf("023456789"), sequence({byteRange(1, 255), plus(byteRange(1, 255))})}); }

// Whole millions or milliards ("1 000 000", "2.000.000.000"): the currency
// follows them with "de" ("un million d'euros").
Fst exactMillions() {
  Fst mark = optional(unite({accept("."), accept("\u00A0"), accept("\u202F"), accept(" ")}));
  Fst thousand = sequence({mark, accept("000")});
  Fst head = sequence({byteRange('1', '9'), optional(digit()), optional(digit())});
  return optimize(sequence({head, thousand, thousand, optional(thousand)}));
}

// More than one and no whole millions; "0,50 €" is said as its cents alone.
Fst severalShape() {
  Fst rest;
  ::fst::Difference(optimize(notOne()), optimize(unite({exactMillions(), accept("0")})), &rest);
  return optimize(rest);
}

// The count "1" before a noun of the gender given.
Fst one(bool feminine) { return cross("1", feminine ? "une" : "un"); }

// Decimals before a unit: "2,5" "deux virgule cinq".
Fst decimalWords(const Fst& number) {
  return sequence({number, cross(",", " virgule "), digitByDigit(digitWords(), " ")});
}

struct Currency {
  std::string_view sign;
  std::string_view singular, plural, ofPlural, minor, minorPlural;
  bool feminine;
};

constexpr std::array<Currency, 3> kCurrencies{{
    {"€", "euro", "euros", "d'euros", "centime", "centimes", false},
    {"$", "dollar", "dollars", "de dollars", "cent", "cents", false},
    {"£", "livre", "livres", "de livres", "penny", "pence", true},
}};

// The cents after a comma, two digits or one (",5" is fifty), with the minor
// unit's word.
Fst cents(const Currency& currency, std::string_view before) {
  StringPairs pairs;
  for (std::uint64_t c = 1; c <= 99; ++c) {
    const std::string words = std::string(before) + belowThousand(c, true) + " " +
                              std::string(c == 1 ? currency.minor : currency.minorPlural);
    pairs.emplace_back(twoDigits(c), words);
    if (c % 10 == 0) pairs.emplace_back(std::string(1, static_cast<char>('0' + c / 10)), words);
  }
  return table(pairs);
}

Fst amount(const Fst& number, const Currency& currency) {
  const Fst noCents = optional(erase(",00"));
  // A point before one or two digits groups no thousands: "$5.50".
  const Fst mark = unite({erase(","), erase(".")});
  const Fst someCents = unite({noCents, sequence({mark, cents(currency, " et ")})});
  const auto word = [](std::string_view name) { return insert(" " + std::string(name)); };
  return unite({
      sequence({one(currency.feminine), word(currency.singular), someCents}),
      sequence({compose(severalShape(), number), word(currency.plural), someCents}),
      sequence({compose(exactMillions(), number), word(currency.ofPlural), noCents}),
      sequence({erase("0"), mark, cents(currency, "")}),
  });
}

// "2 € 50": the cents after the sign are said after the currency, as
// written ("deux euros cinquante").
Fst centsAfterSign(const Fst& number, const Currency& currency) {
  StringPairs cents;
  for (std::uint64_t c = 1; c <= 99; ++c) cents.emplace_back(twoDigits(c), " " + belowThousand(c, true));
  const auto word = [](std::string_view name) { return insert(" " + std::string(name)); };
  const Fst units = unite({sequence({one(currency.feminine), word(currency.singular)}),
                           sequence({compose(severalShape(), number), word(currency.plural)})});
  return sequence({units, gap(), erase(currency.sign), gap(), table(cents)});
}

}  // namespace

Fst moneyClass(const Fst& number) {
  std::vector<Fst> forms;
  for (const Currency& currency : kCurrencies) {
    const Fst spoken = amount(number, currency);
    forms.push_back(centsAfterSign(number, currency));
    forms.push_back(sequence({spoken, gap(), erase(currency.sign)}));
    forms.push_back(sequence({erase(currency.sign), gap(), spoken}));
    if (currency.sign == "€") forms.push_back(sequence({spoken, someSpaces(), erase("EUR")}));
    // More decimals than cents ("1,555 €"): the decimal, then the currency,
    // less likely than cents.
    forms.push_back(weighted(sequence({decimalWords(number), gap(), erase(currency.sign),
                                       insert(" " + std::string(currency.plural))}),
                             0.1F));
  }
  return optimize(en::nameToken(unite(std::move(forms))));
}

Fst measureClass(const Fst& number) {
  struct Unit {
    std::string_view symbol, singular, plural;
    bool feminine;
  };
  // No unit of one letter that begins an elided word ("5 s'est", "3 l'an",
  // "2 t'a"): a number before it is read as a count.
  static constexpr std::array<Unit, 19> kUnits{{
      {"°", "degré", "degrés", false},
      {"%", "pour cent", "pour cent", false},
      {"km", "kilomètre", "kilomètres", false},
      {"m", "mètre", "mètres", false},
      {"cm", "centimètre", "centimètres", false},
      {"mm", "millimètre", "millimètres", false},
      {"kg", "kilogramme", "kilogrammes", false},
      {"g", "gramme", "grammes", false},
      {"mg", "milligramme", "milligrammes", false},
      {"L", "litre", "litres", false},
      {"ml", "millilitre", "millilitres", false},
      {"cl", "centilitre", "centilitres", false},
      {"km/h", "kilomètre par heure", "kilomètres par heure", false},
      {"min", "minute", "minutes", true},
      {"°C", "degré Celsius", "degrés Celsius", false},
      {"°F", "degré Fahrenheit", "degrés Fahrenheit", false},
      {"Mo", "mégaoctet", "mégaoctets", false},
      {"Go", "gigaoctet", "gigaoctets", false},
      {"ha", "hectare", "hectares", false},
  }};
  // The number is read once for all units, then the unit by its number.
  StringPairs masculine;
  StringPairs feminine;
  StringPairs plural;
  for (const Unit& unit : kUnits) {
    (unit.feminine ? feminine : masculine).emplace_back(std::string(unit.symbol), " " + std::string(unit.singular));
    plural.emplace_back(std::string(unit.symbol), " " + std::string(unit.plural));
  }
  const Fst several =
      unite({compose(notOne(), number), decimalWords(number), pointDecimal(number, digitWords(), "point")});
  const Fst counted = unite({sequence({one(false), gap(), table(masculine)}),
                             sequence({one(true), gap(), table(feminine)}),
                             sequence({several, gap(), table(plural)})});
  return optimize(en::nameToken(sequence({optional(cross("-", "moins ")), counted})));
}

Fst timeClass() {
  StringPairs hours;
  for (std::uint64_t h = 0; h <= 24; ++h) {
    const std::string words = h == 0 ? "zéro heure" : h == 1 ? "une heure" : belowThousand(h, true) + " heures";
    hours.emplace_back(std::to_string(h), words);
    if (h < 10) hours.emplace_back(twoDigits(h), words);
  }
  StringPairs minutes{{"00", ""}};
  for (std::uint64_t m = 1; m <= 59; ++m) minutes.emplace_back(twoDigits(m), " " + belowThousand(m, true));
  const Fst hour = table(hours);
  const Fst minute = table(minutes);
  // "8:15"; "20h30", "20 h 30", "20h", "20 h": the "h" is the time word.
  const Fst h = sequence({optional(someSpaces()), unite({erase("h"), erase("H")})});
  const Fst colon = sequence({hour, erase(":"), minute});
  const Fst withH = sequence({hour, h, optional(sequence({optional(someSpaces()), minute}))});
  return optimize(en::nameToken(unite({colon, withH})));
}

}  // namespace textnorm::grammars::fr
