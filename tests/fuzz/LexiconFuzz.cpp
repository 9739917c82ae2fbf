// The synthesis lexicon, "us_lexicon_cache.json": any bytes load or end in
// TTSError, never another exception or a crash, and what loads holds only
// the phoneme tokens the voice can encode.

#include "TessaroAudio/TTS/G2P/LexiconAssetCache.h"
#include "TessaroAudio/TTS/Shared/TTSError.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/SilentLog.h"

#include <cstdlib>

namespace {

bool onlyAllowed(const tessaro::LexiconAssetCache::Table& table, const std::set<std::string>& allowed) {
  for (const auto& [word, tokens] : table)
    for (const auto& token : tokens)
      if (allowed.count(token) == 0) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const int quiet = tolvane::fuzz::silenceLog();
  (void)quiet;
  static const tolvane::fuzz::ScratchFolder scratch;
  static const std::set<std::string> allowed = {"k", "æ", "t", "p", "ə", "ˈ"};
  scratch.write(tessaro::LexiconAssetCache::kFileName, tolvane::fuzz::asText(data, size));
  tessaro::LexiconAssetCache cache;
  try {
    cache.ensureLoaded(scratch.path(), allowed);
  } catch (const tessaro::TTSError&) {
    return 0;
  }
  const auto lexicons = cache.lexicons();
  if (lexicons.word.empty() || !onlyAllowed(lexicons.word, allowed) || !onlyAllowed(lexicons.caseSensitive, allowed))
    std::abort();
  return 0;
}
