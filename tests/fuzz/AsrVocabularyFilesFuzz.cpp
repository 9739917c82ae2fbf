// The "vocab.json" files of the Paraformer, Cohere and Parakeet language
// model folders: any bytes give a vocabulary or the reader's own error (and
// for Cohere, which passes them on, the JSON reader's failures), never
// another exception or a crash. A vocabulary read from an array numbers its
// entries from 0 in order.
//
// The input's first byte chooses the reader; the rest is the file.

#include "TessaroAudio/ASR/Cohere/CohereAsrError.h"
#include "TessaroAudio/ASR/Cohere/CoherePipeline.h"
#include "TessaroAudio/ASR/Paraformer/ParaformerModels.h"
#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "TessaroAudio/ASR/Parakeet/ParakeetLanguageModels.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/AsrModelsError.h"
#include "TessaroAudio/ModelNames/AsrModelNames.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/JsonReadFailure.h"
#include "tests/fuzz/SilentLog.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <string>

namespace {

using namespace tessaro;

// An array of strings, as the readers take one.
bool isStringArray(std::string_view bytes, std::size_t& count) {
  const auto document = nlohmann::json::parse(bytes, nullptr, false);
  if (!document.is_array()) return false;
  for (const auto& item : document)
    if (!item.is_string()) return false;
  count = document.size();
  return true;
}

template <class Vocabulary>
void checkArrayNumbering(const Vocabulary& vocabulary, std::string_view bytes) {
  std::size_t count = 0;
  if (!isStringArray(bytes, count)) return;
  if (vocabulary.size() != count) std::abort();
  for (std::size_t id = 0; id < count; ++id)
    if (vocabulary.find(static_cast<typename Vocabulary::key_type>(id)) == vocabulary.end()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const int silenced = tolvane::fuzz::silenceLog();
  (void)silenced;
  static const tolvane::fuzz::ScratchFolder folder;
  if (size < 1) return 0;
  const std::string_view bytes = tolvane::fuzz::asText(data + 1, size - 1);
  switch (data[0] % 3) {
    case 0:
      folder.write(std::string(ModelNames::ParaformerZh::vocabularyFile), bytes);
      try {
        checkArrayNumbering(ParaformerModels::loadVocabulary(folder.path()), bytes);
      } catch (const ASRError&) {
      }
      break;
    case 1:
      folder.write("vocab.json", bytes);
      try {
        CoherePipeline::loadVocabulary(folder.path());
      } catch (const CohereAsrError&) {
      } catch (const nlohmann::json::exception& error) {
        if (!tolvane::fuzz::isJsonReadFailure(error)) std::abort();
      }
      break;
    case 2: {
      ParakeetLanguageModelConfig config;
      config.displayName = "Fuzz";
      config.loggerCategory = "Fuzz";
      config.vocabularyFile = "vocab.json";
      folder.write(config.vocabularyFile, bytes);
      try {
        checkArrayNumbering(ParakeetLanguageModels::loadVocabulary(config, folder.path()), bytes);
      } catch (const AsrModelsError&) {
      }
      break;
    }
  }
  return 0;
}
