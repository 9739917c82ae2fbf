#pragma once
// The English sentences with digits of the quotation collection that
// scripts/setup installs at the version third_party/fortunes.pin names.

#include <string>
#include <vector>

namespace textnorm::corpus {

struct InstalledQuotations {
  // Empty when the collection was read; else what was expected and found
  // (the package missing or at another version, a file unreadable).
  std::string error;
  // Every sentence that holds an ASCII digit, once, in the order of the
  // files' names and of the text within them.
  std::vector<std::string> sentencesWithDigits;
};

// Reads the collection under /usr/share/games/fortunes after checking the
// installed package's version against pinFile.
InstalledQuotations installedQuotations(const std::string& pinFile);

}  // namespace textnorm::corpus
