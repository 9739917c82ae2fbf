// Street addresses (123 N Main St, Springfield, IL 62704): the house number
// read as a year is read, with "zero" for "oh", direction and street-type
// abbreviations and the state spoken in full, the postal code digit by
// digit. Held by one name token, since the words of an address are read by
// their neighbours ("St" after a street name is a street, not a saint).

#include "textnorm/grammars/en/EnglishClasses.h"
#include "textnorm/grammars/en/EnglishNumbers.h"
#include "textnorm/grammars/en/TaggedText.h"

#include "textnorm/src/tn/en/Taggers.h"

#include <fst/difference.h>

#include <array>
#include <string>

namespace textnorm::grammars::en {

namespace {

constexpr std::array<std::string_view, 16> kStreetTypes{"st", "ave", "blvd", "rd",  "dr",  "ln",   "ct",   "sq",
                                                        "pl", "ter", "cir",  "way", "pkwy", "hwy", "expy", "trl"};
constexpr std::array<std::string_view, 8> kDirections{"N", "S", "E", "W", "NE", "NW", "SE", "SW"};
constexpr std::array<std::string_view, 50> kStates{
    "AL", "AK", "AZ", "AR", "CA", "CO", "CT", "DE", "FL", "GA", "HI", "ID", "IL", "IN", "IA", "KS", "KY",
    "LA", "ME", "MD", "MA", "MI", "MN", "MS", "MO", "MT", "NE", "NV", "NH", "NJ", "NM", "NY", "NC", "ND",
    "OH", "OK", "OR", "PA", "RI", "SC", "SD", "TN", "TX", "UT", "VT", "VA", "WA", "WV", "WI", "WY"};

// What the code route's address tagger says after "one A " for a street
// type, after "one " for a direction, after ", " for a state.
std::string spokenAfter(const std::string& address, std::string_view before) {
  const std::string spoken = tn::en::address::parse(address).value();
  return spoken.substr(spoken.find(before) + before.size());
}

Fst houseNumber() {
  StringPairs pairs;
  for (std::uint32_t n = 0; n <= 9999; ++n) {
    const std::string digits = std::to_string(n);
    pairs.emplace_back(digits, *tn::en::address::read_house_number(digits));
  }
  return table(pairs);
}

Fst streetType() {
  std::vector<Fst> types;
  for (std::string_view type : kStreetTypes) {
    types.push_back(sequence({anyCase(type), insert(spokenAfter("1 A " + std::string(type), "one A "))}));
  }
  return unite(std::move(types));
}

Fst direction() {
  StringPairs pairs;
  for (std::string_view key : kDirections) {
    const std::string spoken = spokenAfter("1 " + std::string(key) + " A St", "one ");
    pairs.emplace_back(std::string(key), spoken.substr(0, spoken.find(' ')));
  }
  return table(pairs);
}

Fst state() {
  StringPairs pairs;
  for (std::string_view key : kStates) pairs.emplace_back(std::string(key), spokenAfter("1 A St, " + std::string(key), ", "));
  return table(pairs);
}

// A word of a street's or town's name: a capital and small letters, a
// single capital other than a direction's, or a correctly suffixed ordinal.
Fst nameWord() {
  // A street-type word ends the street's name, so it is none of its words.
  std::vector<Fst> types;
  for (std::string_view type : kStreetTypes) {
    std::string title(type);
    title[0] = static_cast<char>(title[0] - 'a' + 'A');
    types.push_back(accept(title));
  }
  Fst capitalized;
  ::fst::Difference(optimize(sequence({byteRange('A', 'Z'), plus(byteRange('a', 'z'))})), optimize(unite(std::move(types))),
                    &capitalized);
  Fst single = unite({byteRange('A', 'D'), byteRange('F', 'M'), byteRange('O', 'R'), byteRange('T', 'V'), byteRange('X', 'Z')});
  StringPairs ordinals;
  for (int n = 1; n <= 199; ++n) {
    const std::string written = n % 100 >= 11 && n % 100 <= 13 ? std::to_string(n) + "th"
                                : n % 10 == 1                   ? std::to_string(n) + "st"
                                : n % 10 == 2                   ? std::to_string(n) + "nd"
                                : n % 10 == 3                   ? std::to_string(n) + "rd"
                                                                : std::to_string(n) + "th";
    ordinals.emplace_back(written, tn::en::ordinal::parse(written).value());
  }
  return unite({std::move(capitalized), std::move(single), table(ordinals)});
}

}  // namespace

Fst addressWord() {
  Fst space = sequence({spaces(), insert(" ")});
  // One to three words before the street type.
  Fst words = sequence({nameWord(), optional(sequence({space, nameWord(), optional(sequence({space, nameWord()}))}))});
  Fst street = sequence({std::move(words), space, streetType()});
  Fst town = sequence({accept(","), space, nameWord(), star(sequence({space, nameWord()}))});
  Fst zip = sequence({space, digitWord(), insert(" "), digitWord(), insert(" "), digitWord(), insert(" "), digitWord(),
                      insert(" "), digitWord()});
  Fst stateTail = sequence({accept(","), space, state(), optional(zip)});
  Fst tail = unite({town, stateTail, sequence({town, stateTail})});
  return optimize(nameToken(sequence({houseNumber(), space, optional(sequence({direction(), space})), street, optional(tail)})));
}

}  // namespace textnorm::grammars::en
