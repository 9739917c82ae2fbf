#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinToneSandhi.h"

namespace tessaro::MandarinToneSandhi {

void apply(std::vector<MandarinPinyinNormalizer::Syllable>& syllables) {
  const std::size_t count = syllables.size();
  if (count < 2) return;
  // Only the left syllable of a pair changes, so each test still sees the
  // right one's tone from before this pass.
  for (std::size_t i = 0; i + 1 < count; ++i) {
    auto& current = syllables[i];
    const int next = syllables[i + 1].tone;
    if (current.base == "bu" && current.tone == 4) {
      if (next == 4) current.tone = 2;
    } else if (current.base == "yi" && current.tone == 1) {
      if (next == 1 || next == 2 || next == 3) {
        current.tone = 4;
      } else if (next == 4) {
        current.tone = 2;
      }
    }
  }
  // In every run of third tones all but the last become second tones.
  for (std::size_t i = 0; i < count;) {
    if (syllables[i].tone != 3) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < count && syllables[end].tone == 3) ++end;
    for (std::size_t j = i; j + 1 < end; ++j) syllables[j].tone = 2;
    i = end;
  }
}

}  // namespace tessaro::MandarinToneSandhi
