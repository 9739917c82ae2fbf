// The Kokoro "vocab.json": any bytes give a vocabulary, VoridiRizError
// (top level not an object) or the JSON reader's own parse errors, never
// another exception or a crash; every kept name is one character, and an
// encoding is framed by 0 and never longer than its text plus two.

#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinText.h"
#include "TessaroAudio/TTS/VoridiRiz/VoridiRizError.h"
#include "TessaroAudio/TTS/VoridiRiz/VoridiRizVocab.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/JsonReadFailure.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const tolvane::fuzz::ScratchFolder scratch;
  const std::string text(tolvane::fuzz::asText(data, size));
  scratch.write("vocab.json", text);
  try {
    const tessaro::VoridiRizVocab vocab = tessaro::VoridiRizVocab::load(scratch.path() / "vocab.json");
    for (const auto& [name, id] : vocab.map()) {
      if (tessaro::MandarinText::characterCount(name) != 1) std::abort();
    }
    const std::string phonemes = text.substr(0, 64);
    const std::vector<int32_t> ids = vocab.encode(phonemes);
    if (ids.front() != 0 || ids.back() != 0) std::abort();
    if (ids.size() > tessaro::MandarinText::characterCount(phonemes) + 2) std::abort();
  } catch (const tessaro::VoridiRizError& error) {
    if (error.kind() != tessaro::VoridiRizError::Kind::vocabParseFailed) std::abort();
  } catch (const nlohmann::json::exception& error) {
    if (!tolvane::fuzz::isJsonReadFailure(error)) std::abort();
  }
  return 0;
}
