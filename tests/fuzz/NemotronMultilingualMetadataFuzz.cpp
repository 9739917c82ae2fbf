// "metadata.json" of a multilingual Nemotron folder: any bytes give a
// configuration or the JSON reader's own failures or ASRError, never another
// exception or a crash. A configuration that validates has a chunk whose
// sample count, encoder input and decoder state fit, ids that fit 32 bits,
// and gives a prompt id for any language code, always one of its own.

#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronMultilingualStreamingConfig.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/JsonReadFailure.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tessaro::NemotronMultilingualStreamingConfig;
  const std::string_view text = tolvane::fuzz::asText(data, size);
  NemotronMultilingualStreamingConfig config;
  try {
    config = NemotronMultilingualStreamingConfig::fromJson(text);
    config.validate();
  } catch (const nlohmann::json::exception& error) {
    if (!tolvane::fuzz::isJsonReadFailure(error)) std::abort();
    return 0;
  } catch (const tessaro::ASRError&) {
    return 0;
  }
  std::int64_t product = 0;
  if (config.chunkMelFrames < 1 || __builtin_mul_overflow(config.chunkMelFrames, 160, &product) ||
      config.totalMelFrames < config.preEncodeCache || config.preEncodeCache < 0 ||
      __builtin_mul_overflow(config.melFeatures, config.totalMelFrames, &product) ||
      __builtin_mul_overflow(config.decoderLayers, config.decoderHidden, &product) ||
      config.blankIdx != static_cast<std::int32_t>(config.blankIdx) ||
      config.defaultPromptId != static_cast<std::int32_t>(config.defaultPromptId))
    std::abort();
  // The bytes again, as a language code.
  const std::int64_t id = config.promptId(std::string(text.substr(0, 64)));
  bool known = id == config.defaultPromptId;
  for (const auto& [code, value] : config.promptDictionary) known = known || value == id;
  if (!known) std::abort();
  return 0;
}
