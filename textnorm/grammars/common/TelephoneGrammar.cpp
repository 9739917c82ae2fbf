#include "textnorm/grammars/common/TelephoneGrammar.h"

#include "textnorm/grammars/common/TokenFrame.h"
#include "textnorm/grammars/en/TaggedText.h"

#include <fst/difference.h>

#include <utility>

namespace textnorm::grammars {

namespace {

constexpr int kLeastDigits = 7;
constexpr float kOtherClassesFirst = 0.1F;

Fst digit() { return byteRange('0', '9'); }

Fst digits(int count) {
  std::vector<Fst> parts;
  for (int i = 0; i < count; ++i) parts.push_back(digit());
  return sequence(std::move(parts));
}

// Any text holding at least `count` ASCII digits.
Fst holdingDigits(int count) {
  Fst other = unite({byteRange(1, '0' - 1), byteRange('9' + 1, 255)});
  std::vector<Fst> parts;
  for (int i = 0; i < count; ++i) parts.push_back(sequence({star(other), digit()}));
  parts.push_back(star(byteRange(1, 255)));
  return optimize(sequence(std::move(parts)));
}

// Erases one of `separators` and puts a space between the groups' words.
Fst between(const std::vector<std::string>& separators) {
  std::vector<Fst> erased;
  for (const std::string& separator : separators) erased.push_back(erase(separator));
  return sequence({unite(std::move(erased)), insert(" ")});
}

// Groups of digits joined by one of `separators`, written with one space
// between them.
Fst groups(const std::vector<std::string>& separators) {
  return sequence({plus(digit()), star(sequence({between(separators), plus(digit())}))});
}

// Dash-joined groups: the first and the last of three digits or more, and
// not two groups of four digits, which are a range of years ("1990-2000").
// Dates ("13-12-2026", "2026-12-13") have a short group at one end.
Fst dashedShape() {
  Fst longGroup = sequence({digits(3), star(digit())});
  Fst shape = sequence({longGroup, star(sequence({accept("-"), plus(digit())})), accept("-"), longGroup});
  Fst years = sequence({byteRange('1', '9'), digits(3), accept("-"), digits(4)});
  Fst allowed;
  ::fst::Difference(optimize(shape), optimize(years), &allowed);
  return allowed;
}

}  // namespace

Fst telephoneClass(const TelephoneWords& words) {
  const Fst countryCode = unite({digits(1), digits(2), digits(3)});
  const std::vector<std::string> anySeparator{" ", "-", ".", "/", "(", ")", " (", ") ", " - "};

  // +49 30 1234567, +34 912-345-678, +49 (0)30 1234567.
  Fst international = sequence({erase("+"), optional(erase(" ")), en::field("country_code", countryCode),
                                between(anySeparator), en::field("number_part", groups(anySeparator))});
  std::vector<Fst> national;
  // (030) 1234567, (91) 123-45-67.
  national.push_back(sequence({erase("("), plus(digit()), erase(")"), optional(erase(" ")), insert(" "),
                               groups({" ", "-", "."})}));
  national.push_back(compose(dashedShape(), groups({"-"})));
  if (words.trunkPrefix) {
    // The area code after the 0 has two digits or more, so that a date
    // ("05/03/2024") is no telephone number.
    Fst trunk = sequence({accept("0"), byteRange('1', '9'), plus(byteRange('0', '9')), star(byteRange(1, 255))});
    national.push_back(compose(trunk, groups({" ", "/", "-", " / "})));
  }
  if (words.mobilePairs) {
    Fst pair = sequence({byteRange('6', '9'), digits(4), accept(" "), digits(5)});
    national.push_back(compose(pair, groups({" "})));
  }
  std::vector<Fst> forms{std::move(international), en::field("number_part", unite(std::move(national)))};
  Fst number = compose(holdingDigits(kLeastDigits), unite(std::move(forms)));
  std::vector<Fst> tokens{en::classToken("telephone", {number})};
  if (words.extensionNumber.NumStates() > 0) {
    Fst marker = unite({erase("ext."), erase("ext"), erase("Ext."), erase("Ext")});
    Fst extension = sequence({someSpaces(), marker, optional(someSpaces()), en::field("extension", words.extensionNumber)});
    tokens.push_back(en::classToken("telephone", {number, std::move(extension), en::preserveOrder()}));
  }
  // Where a date or another class reads the same text, that reading wins.
  return weighted(unite(std::move(tokens)), kOtherClassesFirst);
}

Fst telephoneReading(const TelephoneWords& words) {
  StringPairs pairs{{" ", ""}};
  for (std::size_t d = 0; d < words.digits.size(); ++d) pairs.emplace_back(std::string(1, static_cast<char>('0' + d)), " " + words.digits[d]);
  const Fst spoken = plus(table(pairs));
  Fst countryCode = en::readField("country_code", sequence({insert(" " + words.plus), spoken}));
  Fst extension = en::readField("extension", sequence({insert(" " + words.extension + " "), anyValue()}));
  return en::readClassToken("telephone", sequence({optional(std::move(countryCode)), en::readField("number_part", spoken),
                                                   optional(std::move(extension)), optional(en::readPreserveOrder())}));
}

}  // namespace textnorm::grammars
