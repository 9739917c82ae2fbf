#pragma once
// The sentences with digits of a quotation collection, read from the files
// its pinned packages install.

#include "tests/textnorm/corpus/QuotationCollections.h"

#include <string>
#include <vector>

namespace textnorm::corpus {

struct InstalledQuotations {
  // Empty when the collection was read; else what was expected and found
  // (a package missing or at another version, a file unreadable).
  std::string error;
  // Every sentence that holds an ASCII digit, once, in the order of the
  // files' paths and of the text within them.
  std::vector<std::string> sentencesWithDigits;
};

// Checks the installed version of every package pinFile names (package=version
// lines) and reads the collection's files that those packages install under
// its folder (sub-folders included): regular files, not fortune's indexes
// (".dat"), links to the same text (".u8") or the files that are not prose,
// and no entry drawn in characters.
InstalledQuotations installedQuotations(const QuotationCollection& collection, const std::string& pinFile);

}  // namespace textnorm::corpus
