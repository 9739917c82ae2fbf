/*
 * Merges standalone "er" syllables into the syllable before them, in place. The scan runs from the
 * end, so each erase leaves the indices not yet visited unchanged.
 */
#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinErhua.h"

namespace tessaro::MandarinErhua {

void merge(std::vector<MandarinPinyinNormalizer::Syllable>& syllables) {
  if (syllables.size() < 2) return;
  std::ptrdiff_t i = std::ptrdiff_t(syllables.size()) - 1;
  while (i >= 1) {
    auto& previous = syllables[std::size_t(i - 1)];
    if (syllables[std::size_t(i)].base == "er" && !previous.base.empty() && previous.base != "er") {
      previous.erhua = true;
      syllables.erase(syllables.begin() + i);
      // The merged syllable cannot itself be "er", so the scan skips straight to the one before
      // it.
      i -= 2;
    } else {
      i -= 1;
    }
  }
}

}  // namespace tessaro::MandarinErhua
