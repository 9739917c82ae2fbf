#pragma once
// Folds a standalone "er" syllable into the syllable before it (花儿 → huar).

#include <vector>

#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinPinyinNormalizer.h"

namespace tessaro::MandarinErhua {

// Walking from the end: an "er" after a syllable that is neither empty nor
// "er" sets that syllable's erhua flag and disappears with its tone. Looks at
// the pinyin base only.
void merge(std::vector<MandarinPinyinNormalizer::Syllable>& syllables);

}  // namespace tessaro::MandarinErhua
