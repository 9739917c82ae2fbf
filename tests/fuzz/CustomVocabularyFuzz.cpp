// A custom vocabulary file, JSON or plain term list: any bytes give a
// vocabulary or CustomVocabularyError, never another exception; a JSON file
// that reads writes back and reads again the same.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/CustomVocabularyConfig.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/CustomVocabularyContext.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/SilentLog.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tessaro::CustomVocabularyConfig;
  using tessaro::CustomVocabularyContext;
  using tessaro::CustomVocabularyError;
  static const int quiet = tolvane::fuzz::silenceLog();
  (void)quiet;
  static const tolvane::fuzz::ScratchFolder scratch;
  const std::string_view bytes = tolvane::fuzz::asText(data, size);
  const auto file = scratch.write("vocabulary.txt", bytes);
  try {
    CustomVocabularyContext::loadVocabularyFile(file);
  } catch (const CustomVocabularyError&) {
    return 0;
  }
  if (!CustomVocabularyContext::looksLikeJson(bytes)) return 0;
  const CustomVocabularyConfig config = CustomVocabularyConfig::fromJson(bytes);
  std::string written;
  try {
    written = config.toJson();
  } catch (const std::exception&) {
    return 0;  // text that is not UTF-8 cannot be written back
  }
  if (!(CustomVocabularyConfig::fromJson(written) == config)) std::abort();
  return 0;
}
