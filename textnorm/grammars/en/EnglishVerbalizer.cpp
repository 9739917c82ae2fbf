// The English verbalizer: reads one token as the driver serialises it and
// writes its spoken words. The classifier has already spoken the values; the
// verbalizer puts them in spoken order and adds the words between them.

#include "textnorm/grammars/en/EnglishGrammars.h"
#include "textnorm/grammars/en/TaggedText.h"

#include "textnorm/src/tn/en/NumberWords.h"
#include "textnorm/src/tn/en/Taggers.h"

#include <array>
#include <string>

namespace textnorm::grammars::en {

namespace {

// Any value, copied: every byte but NUL, where a double quote is never
// followed by a space (that pair ends the value in the serialisation).
Fst value() {
  using Arc = ::fst::StdArc;
  Fst machine;
  const Arc::StateId plain = machine.AddState();
  const Arc::StateId quote = machine.AddState();
  machine.SetStart(plain);
  machine.SetFinal(plain, Arc::Weight::One());
  machine.SetFinal(quote, Arc::Weight::One());
  for (int byte = 1; byte <= 255; ++byte) {
    const Arc::StateId next = byte == '"' ? quote : plain;
    machine.AddArc(plain, Arc(byte, byte, Arc::Weight::One(), next));
    if (byte != ' ') machine.AddArc(quote, Arc(byte, byte, Arc::Weight::One(), next));
  }
  return machine;
}

Fst copy(std::string_view name) { return readField(name, value()); }

Fst space() { return insert(" "); }

// The day of a date, written as cardinal words by the classifier, spoken as
// its ordinal ("three" to "third").
Fst dayOrdinal() {
  StringPairs pairs;
  for (std::uint32_t d = 1; d <= 31; ++d) pairs.emplace_back(tn::en::number_to_words(d), tn::en::date::ordinal_word(d));
  return readField("day", table(pairs));
}

Fst nameToken() { return sequence({erase(" tokens { "), copy("name"), erase(" } ")}); }

// Classes whose values are spoken in the order written, one after another.
Fst inOrder(std::string_view cls, std::vector<std::string_view> fields) {
  std::vector<Fst> any;
  for (std::string_view name : fields) any.push_back(sequence({copy(name), space()}));
  any.push_back(readPreserveOrder());
  return readClassToken(cls, plus(unite(std::move(any))));
}

Fst money() {
  Fst major = sequence({copy("integer_part"), space(), copy("currency_maj")});
  Fst minor = sequence({copy("fractional_part"), space(), copy("currency_min")});
  Fst scaled = sequence({copy("integer_part"), optional(sequence({insert(" point "), copy("fractional_part")})), space(),
                         copy("quantity"), space(), copy("currency_maj"), readPreserveOrder()});
  return readClassToken("money", unite({major, minor, sequence({major, space(), minor, readPreserveOrder()}), scaled}));
}

Fst decimal() {
  Fst fraction = sequence({insert("point "), copy("fractional_part")});
  Fst number = unite({sequence({copy("integer_part"), space(), fraction}), fraction, copy("integer_part")});
  Fst sign = optional(sequence({copy("negative"), space()}));
  Fst quantity = optional(sequence({space(), copy("quantity")}));
  return readClassToken("decimal", sequence({sign, number, quantity, optional(readPreserveOrder())}));
}

Fst date() {
  Fst year = optional(sequence({copy("year"), optional(readPreserveOrder())}));
  Fst monthFirst = sequence({copy("month"), space(), dayOrdinal(), year});
  Fst dayFirst = sequence({insert("the "), dayOrdinal(), insert(" of "), copy("month"), year});
  return readClassToken("date", unite({monthFirst, dayFirst, copy("year")}));
}

// An electronic address: its pieces are spoken already, each with a space
// after it.
Fst electronic() {
  return readClassToken("electronic", unite({copy("domain"), sequence({copy("username"), insert("at "), copy("domain")})}));
}

Fst fraction() {
  Fst simple = sequence({copy("numerator"), space(), copy("denominator")});
  Fst mixed = sequence({copy("integer_part"), insert(" and "), simple, readPreserveOrder()});
  return readClassToken("fraction", unite({simple, mixed}));
}

// A measure: its number as a nested cardinal or decimal, then its units.
Fst measure() {
  Fst sign = optional(sequence({copy("negative"), space()}));
  Fst cardinal = sequence({erase(" cardinal { "), sign, copy("integer"), erase(" } ")});
  Fst decimal = sequence({erase(" decimal { "), sign, copy("integer_part"), insert(" point "), copy("fractional_part"),
                          optional(readPreserveOrder()), erase(" } ")});
  return readClassToken("measure", sequence({unite({cardinal, decimal}), space(), copy("units")}));
}

}  // namespace

Fst verbalizer() {
  return optimize(unite({nameToken(), inOrder("cardinal", {"negative", "integer"}), inOrder("ordinal", {"integer"}),
                     inOrder("time", {"hours", "minutes", "suffix", "zone"}),
                         inOrder("telephone", {"number_part"}), money(), decimal(), date(), fraction(), measure(),
                         electronic()}));
}

}  // namespace textnorm::grammars::en
