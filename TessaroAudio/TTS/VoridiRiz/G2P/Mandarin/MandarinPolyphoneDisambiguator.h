#pragma once
// What the Mandarin pipeline needs of a polyphone model (the g2pW model):
// choose the reading of the characters at some positions of a text.

#include <map>
#include <string>
#include <vector>

namespace tessaro {

class MandarinPolyphoneDisambiguator {
 public:
  virtual ~MandarinPolyphoneDisambiguator() = default;

  // `characters`: the text's user-perceived characters; `targets`: positions
  // in it. Returns position → chosen label (bopomofo with a tone mark, as in
  // the polyphone catalog). Positions it cannot answer are left out; no
  // targets give an empty map. Throws when the model fails, with no partial
  // answer. May be called from several threads; the model serializes itself.
  virtual std::map<int, std::string> disambiguate(const std::vector<std::string>& characters,
                                                  const std::vector<int>& targets) = 0;
};

}  // namespace tessaro
