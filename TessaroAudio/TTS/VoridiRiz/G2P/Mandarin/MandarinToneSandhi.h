#pragma once
// Tones as they are spoken in a run of syllables: 不 and 一 before other
// tones, and the third tone before another third tone.

#include <vector>

#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinPinyinNormalizer.h"

namespace tessaro::MandarinToneSandhi {

// Rewrites tones in place; bases, erhua flags, length and order never change.
// Looks at the pinyin base only ("bu" tone 4, "yi" tone 1), not the character.
void apply(std::vector<MandarinPinyinNormalizer::Syllable>& syllables);

}  // namespace tessaro::MandarinToneSandhi
