// "metadata.json" of a multilingual Nemotron folder: any bytes give a
// configuration or the JSON reader's own failures or ASRError, never another
// exception or a crash. A configuration that validates has no more mel bands
// than the front end has frequency bins; its chunk's samples, encoder input,
// encoder step, decoder state, caches and vocabulary each stay within what
// one array may hold; its ids fit 32 bits; and it gives a prompt id for any
// language code, always one of its own.

#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronMultilingualStreamingConfig.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronStreamingConfig.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/JsonReadFailure.h"
#include "tests/fuzz/NemotronArrayBounds.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tessaro::NemotronMultilingualStreamingConfig;
  using tolvane::fuzz::shapeWithinArrayLimit;
  using tolvane::fuzz::withinArrayLimit;
  constexpr std::int64_t limit = tolvane::fuzz::nemotronArrayLimit;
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
  if (config.chunkMelFrames < 1 || !withinArrayLimit(config.chunkMelFrames, 160) ||
      config.totalMelFrames < config.preEncodeCache || config.preEncodeCache < 0 || config.melFeatures < 1 ||
      config.melFeatures > tessaro::NemotronStreamingConfig::maxMelFeatures ||
      !withinArrayLimit(config.melFeatures, config.totalMelFrames) ||
      !withinArrayLimit(config.melFeatures, config.chunkMelFrames + 1) || config.encoderDim < 1 ||
      config.encoderDim > limit || !withinArrayLimit(config.decoderLayers, config.decoderHidden) ||
      !shapeWithinArrayLimit(config.cacheChannelShape) || !shapeWithinArrayLimit(config.cacheTimeShape) ||
      config.vocabSize > limit || config.blankIdx != static_cast<std::int32_t>(config.blankIdx) ||
      config.defaultPromptId != static_cast<std::int32_t>(config.defaultPromptId))
    std::abort();
  // The bytes again, as a language code.
  const std::int64_t id = config.promptId(std::string(text.substr(0, 64)));
  bool known = id == config.defaultPromptId;
  for (const auto& [code, value] : config.promptDictionary) known = known || value == id;
  if (!known) std::abort();
  return 0;
}
