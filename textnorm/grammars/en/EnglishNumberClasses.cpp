// Cardinals, ordinals and decimals.

#include "textnorm/grammars/common/TokenFrame.h"
#include "textnorm/grammars/en/EnglishClasses.h"
#include "textnorm/grammars/en/EnglishNumbers.h"
#include "textnorm/grammars/en/TaggedText.h"

#include <fst/difference.h>

namespace textnorm::grammars::en {

namespace {

// Leading zeros erased, then zero or a number without leading zero.
Fst withLeadingZeros(Fst numbers) { return sequence({star(erase("0")), unite({zeroWord(), std::move(numbers)})}); }

}  // namespace

Fst anyCase(std::string_view word) {
  std::vector<Fst> letters;
  for (char c : word) {
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    const char upper = (lower >= 'a' && lower <= 'z') ? static_cast<char>(lower - 'a' + 'A') : lower;
    letters.push_back(oneOf(std::string{lower, upper}.substr(0, lower == upper ? 1 : 2), false));
  }
  return sequence(std::move(letters));
}

Fst inCommonCases(const std::vector<std::string_view>& words) {
  std::vector<Fst> spellings;
  for (std::string_view word : words) {
    std::string capital(word);
    std::string upper(word);
    for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    capital[0] = upper[0];
    spellings.push_back(accept(word));
    spellings.push_back(accept(capital));
    spellings.push_back(accept(upper));
  }
  return optimize(unite(std::move(spellings)));
}

Fst spaces() { return plus(oneOf(" \t\n\v\f\r", false)); }

Fst optionalSpaces() { return star(oneOf(" \t\n\v\f\r", false)); }

Fst negativeField() { return field("negative", cross("-", "minus")); }

Fst scaleWord() {
  std::vector<Fst> words;
  for (std::string_view word : {"thousand", "million", "billion", "trillion", "quadrillion", "quintillion"}) {
    words.push_back(accept(word));
  }
  return unite(std::move(words));
}

Fst cardinalWords() {
  // One to four digits read as a number; codes with a leading zero and runs
  // of five digits or more are read digit by digit; grouped thousands are
  // read as a number at any length.
  Fst codes = compose(unite({sequence({accept("0"), plus(digit())}),
                             sequence({byteRange('1', '9'), digit(), digit(), digit(), plus(digit())})}),
                      spelledDigits());
  return unite({zeroWord(), unseparatedWords(LastGroup::AndHundred, 4), integerWords(LastGroup::AndHundred, ",", 2, 7),
                std::move(codes)});
}

Fst cardinalClass() {
  Fst integer = cardinalWords();
  // A negative number is always read as a number, never digit by digit.
  Fst negative = withLeadingZeros(
      unite({unseparatedWords(LastGroup::AndHundred, 9), integerWords(LastGroup::AndHundred, ",", 2, 7)}));
  return optimize(unite({classToken("cardinal", {field("integer", std::move(integer))}),
                         classToken("cardinal", {negativeField(), field("integer", std::move(negative))})}));
}

Fst countRangeClass(const Fst& measures) {
  // Up to `most` digits, the first not 0, read as a cardinal token.
  auto count = [](int most) {
    std::vector<Fst> lengths;
    for (int length = 1; length <= most; ++length) {
      std::vector<Fst> bytes{byteRange('1', '9')};
      for (int i = 1; i < length; ++i) bytes.push_back(digit());
      lengths.push_back(sequence(std::move(bytes)));
    }
    return classToken("cardinal", {field("integer", compose(unite(std::move(lengths)),
                                                             unseparatedWords(LastGroup::AndHundred, 4)))});
  };
  // After "between" the ends are joined by "and" ("between 20-30").
  return optimize(unite({sequence({count(3), nameToken(cross("-", "to")), unite({count(4), measures})}),
                         sequence({nameToken(inCommonCases({"between"})), someSpaces(), count(3),
                                   nameToken(cross("-", "and")), unite({count(4), measures})})}));
}

Fst dottedNumbersClass() {
  // Each number as the cardinal reading says it: "10.15.7" "ten point
  // fifteen point seven", "1.02.3" "one point zero two point three".
  const Fst number = compose(plus(digit()), cardinalWords());
  const Fst point = cross(".", " point ");
  const Fst dotted = sequence({number, point, number, plus(sequence({point, number}))});
  const Fst decimal = sequence({withLeadingZeros(unseparatedWords(LastGroup::Plain, 9)), point, spelledDigits()});
  const Fst count = compose(sequence({byteRange('1', '9'), star(digit())}), cardinalWords());
  const Fst score = sequence({decimal, cross("/", " out of "), count});
  return optimize(nameToken(unite({dotted, score})));
}

Fst ordinalClass() {
  Fst numbers = withLeadingZeros(unite({unseparatedWords(LastGroup::Plain, 9), integerWords(LastGroup::Plain, ",", 2, 6)}));
  Fst words = compose(numbers, lastWordOrdinal());
  // The suffix must be the one the number takes: 1st, 2nd, 3rd, 11th, 4th;
  // in small letters or, in a text in capitals, all in capitals ("42ND").
  auto inCapitals = [](std::string_view suffix) {
    std::string upper(suffix);
    for (char& c : upper) c = static_cast<char>(c - 'a' + 'A');
    return upper;
  };
  auto suffixAsWritten = [&](std::string_view suffix) { return unite({accept(suffix), accept(inCapitals(suffix))}); };
  Fst anyDigits = star(unite({digit(), accept(",")}));
  Fst notOne = unite({accept("0"), byteRange('2', '9')});
  auto ending = [&](char last, std::string_view suffix) {
    return sequence({optional(sequence({anyDigits, notOne})), accept(std::string(1, last)), suffixAsWritten(suffix)});
  };
  Fst th = sequence({anyDigits, unite({accept("0"), byteRange('4', '9'), sequence({accept("1"), byteRange('1', '3')})}),
                     suffixAsWritten("th")});
  Fst written = unite({ending('1', "st"), ending('2', "nd"), ending('3', "rd"), std::move(th)});
  std::vector<Fst> suffixes;
  for (std::string_view suffix : {"st", "nd", "rd", "th"}) {
    suffixes.push_back(erase(suffix));
    suffixes.push_back(erase(inCapitals(suffix)));
  }
  Fst reading = sequence({std::move(words), unite(std::move(suffixes))});
  return optimize(classToken("ordinal", {field("integer", compose(written, reading))}));
}

Fst decimalClass() {
  // The whole part as written: plain digits, or grouped by commas in threes
  // ("1,237.5"), which are read as one number, not cut at a comma.
  Fst whole = field("integer_part", unite({withLeadingZeros(unseparatedWords(LastGroup::Plain, 9)),
                                           integerWords(LastGroup::Plain, ",", 2, 6)}));
  Fst fraction = sequence({erase("."), field("fractional_part", spelledDigits())});
  // 5 million, 1.5 billion, 5million: a scale word after the number.
  Fst quantity = sequence({optionalSpaces(), field("quantity", scaleWord())});
  std::vector<Fst> forms;
  for (bool negative : {false, true}) {
    std::vector<std::vector<Fst>> numbers{{whole, fraction}, {fraction}, {whole, quantity}, {whole, fraction, quantity},
                                          {fraction, quantity}};
    for (std::vector<Fst>& fields : numbers) {
      if (negative) fields.insert(fields.begin(), negativeField());
      if (fields.size() >= 3) fields.push_back(preserveOrder());
      forms.push_back(classToken("decimal", std::move(fields)));
    }
  }
  return optimize(unite(std::move(forms)));
}

}  // namespace textnorm::grammars::en
