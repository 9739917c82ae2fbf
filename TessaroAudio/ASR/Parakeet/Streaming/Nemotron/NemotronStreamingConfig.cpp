/*
 * Parses an English "metadata.json" into a NemotronStreamingConfig and validates it. Unlike the
 * multilingual reader, each missing key takes a fixed 1120 ms-model value that does not depend on
 * any other key. validate hands the shared size bounds to NemotronStreamingSizes without an
 * encoder dimension, then checks that the blank id fits in 32 bits.
 */
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronStreamingConfig.h"

#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronMetadataValues.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronStreamingSizes.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <limits>
#include <optional>
#include <sstream>

namespace tessaro {

namespace {

using json = nlohmann::json;
using NemotronMetadataValues::refuse;

// A missing or non-integral key yields the fallback rather than an error.
std::int64_t integerOr(const json& object, const char* key, std::int64_t fallback) {
  return NemotronMetadataValues::integer(object, key).value_or(fallback);
}

// The fallback is moved out because it is only needed when the key is absent or not a list of
// integers.
std::vector<std::int64_t> shapeOr(const json& object, const char* key, std::vector<std::int64_t> fallback) {
  return NemotronMetadataValues::integerList(object, key).value_or(std::move(fallback));
}

}  // namespace

// As in the multilingual reader, any open failure is reported as no_such_file_or_directory, and
// the file is read whole.
NemotronStreamingConfig NemotronStreamingConfig::fromFile(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  if (!stream)
    throw std::filesystem::filesystem_error("Cannot read metadata", file,
                                            std::make_error_code(std::errc::no_such_file_or_directory));
  std::ostringstream text;
  text << stream.rdbuf();
  return fromJson(text.str());
}

NemotronStreamingConfig NemotronStreamingConfig::fromJson(std::string_view document) {
  // Text that is not JSON throws nlohmann's parse_error here; a valid document that is not an
  // object is refused on the next line.
  const json object = json::parse(document);
  if (!object.is_object()) throw ASRError::processingFailed("Invalid metadata.json format");
  NemotronStreamingConfig config;
  config.sampleRate = integerOr(object, "sample_rate", 16000);
  config.melFeatures = integerOr(object, "mel_features", 128);
  config.chunkMelFrames = integerOr(object, "chunk_mel_frames", 112);
  config.chunkMs = integerOr(object, "chunk_ms", 1120);
  config.preEncodeCache = integerOr(object, "pre_encode_cache", 9);
  config.totalMelFrames = integerOr(object, "total_mel_frames", 121);
  // The blank falls back to a fixed 1024 even when "vocab_size" is given, unlike the multilingual
  // reader, where the blank follows the vocabulary.
  config.vocabSize = integerOr(object, "vocab_size", 1024);
  config.blankIdx = integerOr(object, "blank_idx", 1024);
  config.encoderDim = integerOr(object, "encoder_dim", 1024);
  config.decoderHidden = integerOr(object, "decoder_hidden", 640);
  config.decoderLayers = integerOr(object, "decoder_layers", 2);
  config.cacheChannelShape = shapeOr(object, "cache_channel_shape", {1, 24, 70, 1024});
  config.cacheTimeShape = shapeOr(object, "cache_time_shape", {1, 24, 1024, 8});
  return config;
}

void NemotronStreamingConfig::validate() const {
  // encoderDim is passed as std::nullopt, where the multilingual config passes its value. The
  // config still carries encoderDim.
  NemotronStreamingSizes{.melFeatures = melFeatures,
                         .chunkMelFrames = chunkMelFrames,
                         .preEncodeCache = preEncodeCache,
                         .totalMelFrames = totalMelFrames,
                         .encoderDim = std::nullopt,
                         .decoderHidden = decoderHidden,
                         .decoderLayers = decoderLayers,
                         .cacheChannelShape = cacheChannelShape,
                         .cacheTimeShape = cacheTimeShape}
      .validate();
  // The blank is also the first token fed to the 32-bit prediction network:
  // narrowing it would start decoding from another token.
  if (blankIdx < INT32_MIN || blankIdx > INT32_MAX)
    refuse("blank_idx", std::to_string(blankIdx) + " does not fit in 32 bits");
}

}  // namespace tessaro
