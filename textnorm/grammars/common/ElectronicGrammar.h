#pragma once

// E-mail and web addresses of the languages beside English, spoken character
// by character: letters one by one in lower case, digits by their words, and
// the marks between them by the language's words for them.
//
// The classifier keeps the address's characters as written; the verbalizer
// spells them. Any word of a text may begin an e-mail address until its at
// sign is missing, and a classifier that spelled as it read would follow
// every word with a spelled copy.

#include "textnorm/grammars/en/GrammarAlgebra.h"

#include <string>
#include <vector>

namespace textnorm::grammars {

struct ElectronicWords {
  // The words of the digits 0 to 9.
  std::vector<std::string> digits;
  std::string at;
  std::string dot;
  std::string colon;
  std::string slash;
  std::string dash;
  std::string underscore;
  std::string tilde;
  // Empty: the mark is not said.
  std::string question;
  std::string equals;
  // Whether what follows the host of a web address is a `path` field of its
  // own; otherwise it is part of the `domain`.
  bool pathField = false;
};

// The electronic token: `username` (the part before the at sign), `domain`,
// `protocol` ("http://" or "https://") and, with `pathField`, `path`. An
// e-mail address is a local part, an at sign and a host of two labels or
// more ending in letters; a web address begins with "http://", "https://" or
// "www.". An address ends with a letter, a digit or a slash, so that a full
// stop after it stays a mark.
Fst electronicClass(const ElectronicWords& words);

// The verbalizer's reading of that token: every field spelled, the word for
// the at sign after the user name.
Fst electronicReading(const ElectronicWords& words);

}  // namespace textnorm::grammars
