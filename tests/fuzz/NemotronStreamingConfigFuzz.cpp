// "metadata.json" of an English Nemotron folder: any bytes give a
// configuration or the JSON reader's own failures or ASRError, never another
// exception or a crash. A configuration that validates has no more mel bands
// than the front end has frequency bins; its chunk's samples, encoder input,
// prediction-network state and caches each stay within what one array may
// hold; its blank id fits the 32-bit token the decoder is fed; and it reads
// back unchanged from its own values written out.

#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronStreamingConfig.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/JsonReadFailure.h"
#include "tests/fuzz/NemotronArrayBounds.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tessaro::NemotronStreamingConfig;
  using tolvane::fuzz::shapeWithinArrayLimit;
  using tolvane::fuzz::withinArrayLimit;
  NemotronStreamingConfig config;
  try {
    config = NemotronStreamingConfig::fromJson(tolvane::fuzz::asText(data, size));
    config.validate();
  } catch (const nlohmann::json::exception& error) {
    if (!tolvane::fuzz::isJsonReadFailure(error)) std::abort();
    return 0;
  } catch (const tessaro::ASRError&) {
    return 0;
  }
  if (config.chunkMelFrames < 1 || !withinArrayLimit(config.chunkMelFrames, 160) || config.preEncodeCache < 0 ||
      config.totalMelFrames < config.preEncodeCache || config.melFeatures < 1 ||
      config.melFeatures > NemotronStreamingConfig::maxMelFeatures ||
      !withinArrayLimit(config.melFeatures, config.totalMelFrames) ||
      !withinArrayLimit(config.melFeatures, config.chunkMelFrames + 1) || config.decoderHidden < 1 ||
      config.decoderLayers < 1 || !withinArrayLimit(config.decoderLayers, config.decoderHidden) ||
      !shapeWithinArrayLimit(config.cacheChannelShape) || !shapeWithinArrayLimit(config.cacheTimeShape) ||
      config.blankIdx != static_cast<std::int32_t>(config.blankIdx))
    std::abort();
  const nlohmann::json written{{"sample_rate", config.sampleRate},
                               {"mel_features", config.melFeatures},
                               {"chunk_mel_frames", config.chunkMelFrames},
                               {"chunk_ms", config.chunkMs},
                               {"pre_encode_cache", config.preEncodeCache},
                               {"total_mel_frames", config.totalMelFrames},
                               {"vocab_size", config.vocabSize},
                               {"blank_idx", config.blankIdx},
                               {"encoder_dim", config.encoderDim},
                               {"decoder_hidden", config.decoderHidden},
                               {"decoder_layers", config.decoderLayers},
                               {"cache_channel_shape", config.cacheChannelShape},
                               {"cache_time_shape", config.cacheTimeShape}};
  if (NemotronStreamingConfig::fromJson(written.dump()) != config) std::abort();
  return 0;
}
