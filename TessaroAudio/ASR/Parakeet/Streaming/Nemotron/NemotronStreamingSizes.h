#pragma once
// The sizes every Nemotron streaming model folder describes the same way,
// English or multilingual: mel bands, chunk and encoder-input frames, the
// pre-encode cache, the prediction network and the two encoder caches. Both
// configs refuse the same bad values of these with the same messages, so the
// checks live here once; each config adds the checks only its own loading
// needs.

#include <cstdint>
#include <optional>
#include <vector>

namespace tessaro {

struct NemotronStreamingSizes {
  std::int64_t melFeatures;
  std::int64_t chunkMelFrames;
  std::int64_t preEncodeCache;
  std::int64_t totalMelFrames;
  // Given only by a model whose loading allocates an encoder step of this
  // many values; the English recognizer never does.
  std::optional<std::int64_t> encoderDim;
  std::int64_t decoderHidden;
  std::int64_t decoderLayers;
  const std::vector<std::int64_t>& cacheChannelShape;
  const std::vector<std::int64_t>& cacheTimeShape;

  // Refuses, with ASRError.processingFailed naming the key, fewer than 1
  // chunk frame, a chunk whose sample count overflows, a negative pre-encode
  // cache, total frames below it, mel, encoder or prediction-network sizes
  // below 1, element counts beyond 64 bits, negative cache extents, more mel
  // bands than NemotronStreamingConfig::maxMelFeatures, and any array loading
  // makes from these sizes beyond NemotronStreamingConfig::maxArrayElements.
  // The checks run in a fixed order, so a file with several faults is always
  // refused for the same one.
  void validate() const;
};

}  // namespace tessaro
