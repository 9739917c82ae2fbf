// Amounts of money: a currency sign, then an amount with or without cents.

#include "textnorm/grammars/en/EnglishClasses.h"
#include "textnorm/grammars/en/EnglishNumbers.h"
#include "textnorm/grammars/en/TaggedText.h"

#include "textnorm/src/tn/en/Taggers.h"

#include <array>
#include <fst/difference.h>
#include <string>

namespace textnorm::grammars::en {

namespace {

struct CurrencyWords {
  std::string major, majorPlural, minor, minorPlural;
};

// The words the code route's money tagger says for one sign, taken from its
// answers for one and two units and one and two hundredths.
CurrencyWords wordsOf(const std::string& sign) {
  auto after = [&](const std::string& amount, std::string_view count) {
    const std::string spoken = tn::en::money::parse(sign + amount).value();
    return spoken.substr(count.size() + 1);
  };
  return {after("1", "one"), after("2", "two"), after("0.01", "one"), after("0.02", "two")};
}

// Whole units: any digits with or without grouping commas, read as
// money::amount_words reads them; leading zeros are dropped.
Fst wholeUnits() {
  Fst numbers = unite({unseparatedWords(LastGroup::Money, 9), integerWords(LastGroup::Money, ",", 2, 6)});
  return sequence({star(erase("0")), unite({zeroWord(), std::move(numbers)})});
}

// The written forms of one unit: 1, 01, 001 ...
Fst one() { return sequence({star(accept("0")), accept("1")}); }

// The written forms of no unit: 0, 00 ...
Fst none() { return plus(accept("0")); }

// Digits and commas that are neither one nor zero.
Fst severalUnits() {
  Fst any = plus(unite({byteRange('0', '9'), accept(",")}));
  Fst excluded = unite({one(), none()});
  Fst result;
  ::fst::Difference(optimize(any), optimize(excluded), &result);
  return result;
}

// Hundredths after the point: two digits, then only zeros ("05", "50",
// "500"), or one digit standing for tenths ("5" for 50); `single` picks the
// one hundredth, else all other counts.
Fst cents(bool single) {
  StringPairs pairs;
  StringPairs tenths;
  for (int c = 1; c <= 99; ++c) {
    if ((c == 1) != single) continue;
    const std::string words = tn::en::money::amount_words(c);
    pairs.emplace_back(twoDigits(c), words);
    if (c % 10 == 0) tenths.emplace_back(std::string(1, static_cast<char>('0' + c / 10)), words);
  }
  Fst twoThenZeros = sequence({table(pairs), star(erase("0"))});
  if (tenths.empty()) return twoThenZeros;
  return unite({std::move(twoThenZeros), table(tenths)});
}

Fst noCents() { return sequence({erase("."), plus(erase("0"))}); }

// A scale after the amount, with or without a space: a word, or its letter
// in either case ($5k, $2.5M).
Fst moneyScale() {
  std::vector<Fst> scales;
  for (std::string_view word : {"thousand", "million", "billion", "trillion"}) scales.push_back(accept(word));
  for (auto [letter, word] : {std::pair{"k", "thousand"}, {"m", "million"}, {"b", "billion"}, {"t", "trillion"}}) {
    scales.push_back(sequence({anyCase(letter), insert(word)}));
  }
  return sequence({optionalSpaces(), field("quantity", unite(std::move(scales)))});
}

// The number before a scale: a whole number (grouped or not) read plainly,
// or one with a point, its decimals read digit by digit.
Fst scaledNumber() {
  Fst whole = sequence({star(erase("0")), unite({zeroWord(), unseparatedWords(LastGroup::Plain, 9)})});
  Fst grouped = sequence({star(erase("0")), unite({zeroWord(), unseparatedWords(LastGroup::Plain, 9),
                                                   integerWords(LastGroup::Plain, ",", 2, 6)})});
  Fst decimals = sequence({erase("."), field("fractional_part", spelledDigits())});
  return unite({field("integer_part", std::move(grouped)), sequence({field("integer_part", std::move(whole)), decimals})});
}

}  // namespace

Fst moneyClass() {
  constexpr std::array<std::string_view, 6> kSigns{"US$", "$", "\u20AC", "\u00A3", "\u00A5", "\u20A9"};
  Fst units = wholeUnits();
  std::vector<Fst> forms;
  for (std::string_view signText : kSigns) {
    const std::string sign(signText);
    const CurrencyWords words = wordsOf(sign);
    Fst signRead = sequence({erase(sign), optionalSpaces()});
    Fst oneUnit = compose(one(), units);
    Fst manyUnits = compose(severalUnits(), units);
    Fst zeroUnits = compose(none(), units);
    Fst majorOne = field("currency_maj", insert(words.major));
    Fst majorMany = field("currency_maj", insert(words.majorPlural));
    Fst minorOne = field("currency_min", insert(words.minor));
    Fst minorMany = field("currency_min", insert(words.minorPlural));
    Fst centsOne = sequence({erase("."), field("fractional_part", cents(true))});
    Fst centsMany = sequence({erase("."), field("fractional_part", cents(false))});
    // $5 and $5.00: the sign's word before the amount, as written.
    for (Fst* amount : {&oneUnit, &manyUnits}) {
      Fst& major = amount == &oneUnit ? majorOne : majorMany;
      forms.push_back(classToken("money", {signRead, major, field("integer_part", *amount), optional(noCents())}));
      for (Fst* part : {&centsOne, &centsMany}) {
        Fst& minor = part == &centsOne ? minorOne : minorMany;
        forms.push_back(classToken("money", {signRead, field("integer_part", *amount), major, *part, minor, preserveOrder()}));
      }
    }
    // $0 and $0.00: zero of the plural.
    forms.push_back(classToken("money", {signRead, majorMany, field("integer_part", zeroUnits), optional(noCents())}));
    // $0.50 and $.50: the hundredths alone.
    Fst zeroWhole = optional(plus(erase("0")));
    forms.push_back(classToken("money", {signRead, zeroWhole, minorOne, centsOne}));
    forms.push_back(classToken("money", {signRead, zeroWhole, minorMany, centsMany}));
    // $5 million, $1.5 billion, $5k: always the plural.
    forms.push_back(classToken("money", {signRead, scaledNumber(), moneyScale(), majorMany, preserveOrder()}));
  }
  return optimize(unite(std::move(forms)));
}

}  // namespace textnorm::grammars::en
