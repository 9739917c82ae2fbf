#pragma once
// The quotation collections whose sentences with digits the readings of
// English, German and Spanish are reviewed on: Debian's fortunes (with
// fortunes-min), fortunes-de and fortunes-es, which scripts/setup installs at
// the versions their pin files in third_party/ name.

#include "tests/textnorm/corpus/QuotationSentences.h"

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace textnorm::corpus {

struct QuotationCollection {
  std::string language;  // the library's code: "en", "de", "es"
  std::string name;      // "English", ...
  std::string pinFile;   // in third_party/: package=version lines
  std::string folder;    // where the pinned packages install the collection's files
  // Files (by name) that hold no prose of the language: pictures drawn in
  // characters, sayings left for translation.
  std::vector<std::string> notProse;
  FullStopWords stops;
  std::string readingsTable;  // beside the tests: the reviewed checksums
};

const std::vector<QuotationCollection>& quotationCollections();

// The collection of a language; throws std::out_of_range for any other code.
const QuotationCollection& quotationCollection(std::string_view language);

// Names a collection in test results by its language.
inline void PrintTo(const QuotationCollection& collection, std::ostream* out) { *out << collection.language; }

}  // namespace textnorm::corpus
