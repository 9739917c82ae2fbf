/*
 * Holds the fixed set of apostrophe-like code points, built once on first call and shared.
 */
#include "TessaroAudio/TTS/SSML/SSMLTypes.h"

namespace tessaro {

const std::set<char32_t>& phoneticApostropheCharacters() {
  static const std::set<char32_t> characters = {U'\u0027', U'\u02BC', U'\u201B', U'\u2035', U'\u2032'};
  return characters;
}

}  // namespace tessaro
