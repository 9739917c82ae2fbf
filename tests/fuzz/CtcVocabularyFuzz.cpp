// The CTC model's "vocab.json": any bytes give a vocabulary or the JSON
// reader's own failure (passed on unchanged), never another exception or a
// crash.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/WordSpotting/CtcModels.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/JsonReadFailure.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    tessaro::CtcModels::parseVocabulary(tolvane::fuzz::asText(data, size));
  } catch (const nlohmann::json::exception& error) {
    if (!tolvane::fuzz::isJsonReadFailure(error)) std::abort();
  }
  return 0;
}
