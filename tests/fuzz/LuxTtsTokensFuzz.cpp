// The LuxTTS voice's "tokens.txt": any bytes give a vocabulary or a
// LuxTtsError (tokenizerFailed), never another exception; a vocabulary holds
// the pad symbol, its ids are those of the file, and it maps any phoneme text.

#include "TessaroAudio/TTS/LuxTts/LuxTtsError.h"
#include "TessaroAudio/TTS/LuxTts/LuxTtsTokenizer.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/SilentLog.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const int silenced = tolvane::fuzz::silenceLog();
  (void)silenced;
  static const tolvane::fuzz::ScratchFolder scratch;
  const std::string_view bytes = tolvane::fuzz::asText(data, size);
  const auto file = scratch.write("tokens.txt", bytes);
  try {
    const tessaro::LuxTtsTokenizer tokenizer(file);
    const auto pad = tokenizer.tokenToId().find("_");
    if (pad == tokenizer.tokenToId().end() || pad->second != tokenizer.padId()) std::abort();
    tokenizer.tokenIds("h\u0259l\u02C8o\u028A, w\u02C8\u025C\u02D0ld!");
    tokenizer.tokenIds(bytes);
    std::vector<std::string> symbols;
    for (const auto line : tolvane::fuzz::split(bytes, "\n")) symbols.emplace_back(line.substr(0, line.find('\t')));
    tokenizer.tokenIds(symbols);
  } catch (const tessaro::LuxTtsError& error) {
    if (error.kind() != tessaro::LuxTtsError::Kind::tokenizerFailed) std::abort();
  }
  return 0;
}
