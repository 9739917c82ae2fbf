// The Mandarin pinyin dictionary's two files ("pinyin_single.bin" and
// "pinyin_phrases.bin"): any bytes give a map or MandarinPinyinDict::LoadError,
// never another exception or a read past the bytes; every text read is UTF-8.

#include <cstdlib>

#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinPinyinDict.h"
#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinText.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tessaro::MandarinPinyinDict;
  namespace text = tessaro::MandarinText;
  const std::string_view bytes = tolvane::fuzz::asText(data, size);
  try {
    for (const auto& [key, readings] : MandarinPinyinDict::parseSingles(bytes)) {
      for (const auto& reading : readings) {
        if (!text::isValidUtf8(reading) || reading.size() >= size) std::abort();
      }
    }
  } catch (const MandarinPinyinDict::LoadError&) {
  }
  try {
    auto phrases = MandarinPinyinDict::parsePhrases(bytes);
    for (const auto& [key, readings] : phrases) {
      if (!text::isValidUtf8(key)) std::abort();
      for (const auto& reading : readings) {
        if (!text::isValidUtf8(reading)) std::abort();
      }
    }
    const MandarinPinyinDict dict(std::move(phrases), {});
    if (dict.maxPhraseCharCount() < 1) std::abort();
  } catch (const MandarinPinyinDict::LoadError&) {
  }
  return 0;
}
