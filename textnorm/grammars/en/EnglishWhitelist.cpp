// Abbreviations spoken in full (Dr. to doctor, Main St. to Main Street) and
// dotted capital initials merged (U.S.A. to USA), as words spoken otherwise
// than written.

#include "textnorm/grammars/common/TokenFrame.h"
#include "textnorm/grammars/en/EnglishClasses.h"
#include "textnorm/grammars/en/TaggedText.h"

#include "textnorm/src/tn/en/Taggers.h"

#include <array>
#include <string>

namespace textnorm::grammars::en {

namespace {

// What a unit's abbreviation read alone costs beyond a name token's class:
// enough that a measure followed by the sentence's full stop costs less.
constexpr float kUnitAbbreviationExtra = 0.2F;

// What the street's type costs beyond a class token: a saint's name after
// "St." outweighs the street's name before it ("Mount St. Helens").
constexpr float kStreetExtra = 0.2F;

// "St." or "St" after a capitalised name: the street's type ("Main St. is
// closed", "at 221B Baker St."), unless a capitalised name follows it,
// whose saint it is ("near Mount St. Helens", "to St. Louis"). The words
// around it are name tokens of the same reading.
Fst streetOrSaint() {
  const Fst name = sequence({byteRange('A', 'Z'), plus(byteRange('a', 'z'))});
  const Fst street = weighted(sequence({en::nameToken(name), someSpaces(),
                                        en::nameToken(table({{"St.", "Street"}, {"St", "Street"}}))}),
                              kStreetExtra);
  const Fst saint = sequence({en::nameToken(table({{"St.", "saint"}, {"St", "saint"}})), someSpaces(), en::nameToken(name)});
  return optimize(unite({street, saint}));
}

}  // namespace

Fst whitelistWord() {
  // "in." and "No." are left out: at the end of a sentence they are the word
  // and its full stop far more often than inches or number.
  constexpr std::array<std::string_view, 35> kKeys{
      "Dr.",  "Dr",   "Mrs.", "Mrs",  "Mr.",  "Mr",   "Ms.",  "Ms",     "St.",    "St",   "Prof.", "Jr.",
      "Sr.",  "Gen.", "Gov.", "Sgt.", "Capt.", "Lt.", "Rev.", "e.g.",   "i.e.",   "etc.", "vs.",   "vs",
      "Ave.", "Blvd.", "Dept.", "Inc.", "Corp.", "Ltd.", "Co.", "approx.", "tv",   "ssn",  "401(k)"};
  // Units: after a number, the measure and the sentence's full stop read
  // them at less cost ("It weighs 3 lbs.").
  constexpr std::array<std::string_view, 4> kUnitKeys{"ft.", "oz.", "lb.", "lbs."};
  StringPairs pairs;
  for (std::string_view key : kKeys) pairs.emplace_back(std::string(key), tn::en::whitelist::parse(key).value());
  StringPairs units;
  for (std::string_view key : kUnitKeys) units.emplace_back(std::string(key), tn::en::whitelist::parse(key).value());
  // Two capitals or more, each but the last followed by a full stop, which
  // the last may have too.
  Fst capital = byteRange('A', 'Z');
  Fst initials = sequence({capital, erase("."), capital, star(sequence({erase("."), capital})), optional(erase("."))});
  return optimize(unite({nameToken(unite({table(pairs), std::move(initials)})),
                         weighted(nameToken(table(units)), kUnitAbbreviationExtra), streetOrSaint()}));
}

}  // namespace textnorm::grammars::en
