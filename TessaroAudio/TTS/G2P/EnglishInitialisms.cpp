/*
 * Holds the fixed initialism set, built once on the first call and returned by reference.
 */
#include "TessaroAudio/TTS/G2P/EnglishInitialisms.h"

namespace tessaro::EnglishInitialisms {

const std::set<std::string>& letterNameOverrides() {
  static const std::set<std::string> words = {"AI", "US"};
  return words;
}

}  // namespace tessaro::EnglishInitialisms
