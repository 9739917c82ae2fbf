#pragma once
// The voice's audio and latent configuration, read from the model folder's
// "tts.json": {"ae": {"sample_rate", "base_chunk_size"}, "ttl":
// {"chunk_compress_factor", "latent_dim"}}; every other member is ignored.

#include <nlohmann/json.hpp>

#include <cstdint>

namespace tessaro {

struct Supertonic3Config {
  struct AEConfig {
    int64_t sampleRate = 44100;
    int64_t baseChunkSize = 512;
    bool operator==(const AEConfig&) const = default;
  };
  struct TTLConfig {
    int64_t chunkCompressFactor = 6;
    int64_t latentDim = 24;
    bool operator==(const TTLConfig&) const = default;
  };

  AEConfig ae;
  TTLConfig ttl;

  static Supertonic3Config defaults() { return {}; }

  // All four keys are required and must be whole numbers from 1 to
  // 2147483647: a zero chunk size would divide by zero when the latent is
  // sized, and larger values overflow its arithmetic. Throws
  // Supertonic3Error::configLoadFailed naming the key.
  static Supertonic3Config fromJSON(const nlohmann::json& document);
  // "ae" then "ttl", each with its keys in the order above.
  nlohmann::ordered_json toJSON() const;

  // Audio samples per latent frame (3072 by default).
  int64_t samplesPerLatentFrame() const { return ae.baseChunkSize * ttl.chunkCompressFactor; }
  // Latent channels (144 by default).
  int64_t latentChannels() const { return ttl.latentDim * ttl.chunkCompressFactor; }

  bool operator==(const Supertonic3Config&) const = default;
};

}  // namespace tessaro
