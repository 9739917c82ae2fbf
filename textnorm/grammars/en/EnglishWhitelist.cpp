// Abbreviations spoken in full (Dr. to doctor) and dotted capital initials
// merged (U.S.A. to USA), as words spoken otherwise than written.

#include "textnorm/grammars/en/EnglishClasses.h"
#include "textnorm/grammars/en/TaggedText.h"

#include "textnorm/src/tn/en/Taggers.h"

#include <array>
#include <string>

namespace textnorm::grammars::en {

Fst whitelistWord() {
  // "in." and "No." are left out: at the end of a sentence they are the word
  // and its full stop far more often than inches or number.
  constexpr std::array<std::string_view, 39> kKeys{
      "Dr.",  "Dr",   "Mrs.", "Mrs",  "Mr.",  "Mr",   "Ms.",  "Ms",     "St.",    "St",   "Prof.", "Jr.",  "Sr.",
      "Gen.", "Gov.", "Sgt.", "Capt.", "Lt.", "Rev.", "e.g.", "i.e.", "etc.",   "vs.",    "vs",   "ft.",   "oz.",  "lb.",
      "lbs.", "Ave.", "Blvd.", "Dept.", "Inc.", "Corp.", "Ltd.", "Co.", "approx.", "tv",  "ssn",  "401(k)"};
  StringPairs pairs;
  for (std::string_view key : kKeys) pairs.emplace_back(std::string(key), tn::en::whitelist::parse(key).value());
  // Two capitals or more, each but the last followed by a full stop, which
  // the last may have too.
  Fst capital = byteRange('A', 'Z');
  Fst initials = sequence({capital, erase("."), capital, star(sequence({erase("."), capital})), optional(erase("."))});
  return optimize(nameToken(unite({table(pairs), std::move(initials)})));
}

}  // namespace textnorm::grammars::en
