// A user's Mandarin lexicon file: any text parses or fails with
// VoridiRizError::inputProcessingFailed, never another exception; every word
// of a parsed lexicon is found again by its own longest match.

#include <cstdlib>

#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinCustomLexicon.h"
#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinText.h"
#include "TessaroAudio/TTS/VoridiRiz/VoridiRizError.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = tolvane::fuzz::asText(data, size);
  if (!tessaro::MandarinText::isValidUtf8(text)) return 0;
  try {
    const auto lexicon = tessaro::MandarinCustomLexicon::parse(text);
    for (const auto& [word, tokens] : lexicon.entries()) {
      const auto characters = tessaro::MandarinText::characters(word);
      const auto match = lexicon.longestMatch(characters, 0);
      if (!match || match->length != characters.size() || tokens.empty()) std::abort();
    }
  } catch (const tessaro::VoridiRizError& error) {
    if (error.kind() != tessaro::VoridiRizError::Kind::inputProcessingFailed) std::abort();
  }
  return 0;
}
