// The grapheme-to-phoneme model's "g2p_vocab.json": any bytes end in
// G2PModelError (a vocabulary of the wrong shape, or, once it reads, the
// missing networks) or in the JSON reader's own parse errors (bytes that are
// not JSON, a number beyond a double), which the model passes on unchanged
// to its caller, never in another exception or a crash.

#include "TessaroAudio/TTS/G2P/G2PModel.h"
#include "TessaroAudio/TTS/G2P/G2PModelError.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/JsonReadFailure.h"
#include "tests/fuzz/SilentLog.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const int quiet = tolvane::fuzz::silenceLog();
  (void)quiet;
  static const tolvane::fuzz::ScratchFolder scratch;
  static const platform::MapEnvironment outsideCI;
  scratch.write("kokoro/g2p_vocab.json", tolvane::fuzz::asText(data, size));
  tessaro::G2PModel model(scratch.path() / "kokoro", outsideCI);
  try {
    model.phonemize("word");
  } catch (const tessaro::G2PModelError&) {
    return 0;
  } catch (const nlohmann::json::exception& error) {
    if (!tolvane::fuzz::isJsonReadFailure(error)) std::abort();
    return 0;
  }
  std::abort();  // without its networks the model can never phonemize
}
