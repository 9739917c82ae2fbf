#pragma once
// The geometry of an English Nemotron streaming model folder, read from its
// "metadata.json": mel bins, chunk length, the mel frames carried from one
// chunk to the next, vocabulary, prediction-network size and the shapes of
// the encoder caches.
//
// Two sets of defaults exist and differ on purpose: a default-constructed
// value describes the 2240 ms model (224 chunk frames, 2240 ms, 233 total
// frames), while a key missing from "metadata.json" falls back to the value
// of the 1120 ms model (112, 1120, 121). The fallbacks do not follow each
// other: a file giving only "chunk_mel_frames" keeps the other two at 1120 ms.

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace tessaro {

struct NemotronStreamingConfig {
  std::int64_t sampleRate = 16000;
  std::int64_t melFeatures = 128;
  std::int64_t chunkMelFrames = 224;
  std::int64_t chunkMs = 2240;
  std::int64_t preEncodeCache = 9;
  std::int64_t totalMelFrames = 233;
  std::int64_t vocabSize = 1024;
  std::int64_t blankIdx = 1024;
  std::int64_t encoderDim = 1024;
  std::int64_t decoderHidden = 640;
  std::int64_t decoderLayers = 2;
  std::vector<std::int64_t> cacheChannelShape{1, 24, 70, 1024};
  std::vector<std::int64_t> cacheTimeShape{1, 24, 1024, 8};

  // One mel hop is 160 samples at 16 kHz.
  static constexpr std::int64_t melHopSamples = 160;
  // The mel front end's 512-point FFT has 257 frequency bins; a model cannot
  // have been trained on more bands than that, and the front end builds one
  // filter row over all bins per band.
  static constexpr std::int64_t maxMelFeatures = 512 / 2 + 1;
  // Loading allocates the chunk's samples, the encoder input, the caches and
  // the prediction-network state at the sizes given here. The largest of
  // them in a real model is the 2240 ms model's channel cache,
  // 1 × 24 × 70 × 1024 = 1,720,320 elements; ten times that, rounded up to
  // 2^24 (64 MiB of floats), leaves room for larger models while a damaged
  // file cannot make a load reserve gigabytes.
  static constexpr std::int64_t maxArrayElements = std::int64_t{1} << 24;

  // Samples of new audio per chunk: chunkMelFrames × 160.
  std::int64_t chunkSamples() const { return chunkMelFrames * melHopSamples; }

  // Reads a "metadata.json" file. Integral numbers (and lists of them for the
  // two shapes) are taken as written; a missing or differently typed key takes
  // its fallback. Throws the file system's error for an unreadable file,
  // nlohmann::json::parse_error for text that is not JSON, and
  // ASRError.processingFailed("Invalid metadata.json format") when the
  // document is not an object.
  static NemotronStreamingConfig fromFile(const std::filesystem::path& file);
  // The same from the document's text.
  static NemotronStreamingConfig fromJson(std::string_view document);

  // Refuses, with ASRError.processingFailed naming the key, the values a
  // recognizer cannot run with: fewer than 1 chunk frame (the chunk loop
  // would never end), total frames below the pre-encode cache, a negative
  // pre-encode cache, mel or prediction-network sizes below 1, negative cache
  // extents, sizes whose element counts do not fit in 64 bits, more mel
  // bands than maxMelFeatures, any array loading makes from these sizes
  // beyond maxArrayElements, and a blank id beyond 32 bits. Nothing is
  // allocated before this check.
  void validate() const;

  bool operator==(const NemotronStreamingConfig&) const = default;
};

}  // namespace tessaro
