/*
 * Builds the tagged-token text as transducers. The writing functions insert fixed labels, quotes
 * and braces around whatever their value transducer writes, and `field` pieces nest inside
 * `classToken`. The reading functions erase the labels of the driver's rendering around what a
 * value reads, and `readField` pieces nest inside `readClassToken`. The reading side's spacing is
 * not the writing side's, so neither half can stand in for the other.
 */
#include "textnorm/grammars/en/TaggedText.h"

#include <string>

namespace textnorm::grammars::en {

Fst field(std::string_view name, Fst value) {
  return sequence({insert(std::string(name) + ": \""), std::move(value), insert("\" ")});
}

Fst preserveOrder() { return insert("preserve_order: true "); }

Fst classToken(std::string_view cls, std::vector<Fst> fields) {
  std::vector<Fst> parts{insert("tokens { " + std::string(cls) + " { ")};
  // Fields go in the order given with no separator, since each field already ends with its own
  // space.
  for (Fst& part : fields) parts.push_back(std::move(part));
  parts.push_back(insert("} } "));
  return sequence(std::move(parts));
}

Fst nameToken(Fst value) { return sequence({insert("tokens { name: \""), std::move(value), insert("\" } ")}); }

Fst readField(std::string_view name, Fst value) {
  return sequence({erase(std::string(name) + ": \""), std::move(value), erase("\" ")});
}

Fst readPreserveOrder() { return erase("preserve_order: true "); }

// The driver renders a token holding one class as " tokens { " + " <cls> { "
// + fields + " } " + " } ".
Fst readClassToken(std::string_view cls, Fst fields) {
  return sequence({erase(" tokens {  " + std::string(cls) + " { "), std::move(fields), erase(" }  } ")});
}

}  // namespace textnorm::grammars::en
