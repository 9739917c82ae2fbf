#pragma once
// The array copies the multilingual chunk pipeline makes for every chunk and
// every decoded frame: the mel cache carried in front of each chunk, and one
// encoder time step copied into the decoder side's inputs. Every read goes
// through the source's own strides and element type (float16 outputs are
// widened); results are dense float32.
//
// These are the type-level forms, with every size passed in; the recognizer's
// instance forms pass its configuration and mel cache.

#include "platform/ml/MultiArray.h"

#include <cstdint>
#include <optional>

namespace tessaro::NemotronMultilingualChunkBuffers {

// The encoder's mel input [1, melFeatures, totalMelFrames]: zeros, then the
// frames of `melCache` (when present) from frame 0, then the first
// min(totalMelFrames − preEncodeCache, chunk frames) frames of `chunkMel` from
// frame `preEncodeCache`. Mel arrays are [1, ≥ melFeatures bins, frames];
// requires 0 ≤ preEncodeCache ≤ totalMelFrames. Throws the runtime's error
// when the array cannot be made.
platform::ml::MultiArray prependMelCachePure(const std::optional<platform::ml::MultiArray>& melCache,
                                             const platform::ml::MultiArray& chunkMel, std::int64_t totalMelFrames,
                                             std::int64_t melFeatures, std::int64_t preEncodeCache);

// The chunk's last min(frames, preEncodeCache) mel frames, [1, melFeatures, n].
platform::ml::MultiArray extractMelCachePure(const platform::ml::MultiArray& chunkMel, std::int64_t melFeatures,
                                             std::int64_t preEncodeCache);

// Copies frame `timeIndex` of the encoder output [1, D, T] into the D
// elements of `buffer` (float32). Throws ASRError.processingFailed naming
// both shapes when the buffer does not hold exactly D elements or the output
// is not [1, D, T] with the frame inside it.
void fillEncoderStep(const platform::ml::MultiArray& buffer, const platform::ml::MultiArray& encoded,
                     std::int64_t timeIndex);
// The same frame as a new [1, D, 1].
platform::ml::MultiArray extractEncoderStep(const platform::ml::MultiArray& encoded, std::int64_t timeIndex);

// Copies row `timeIndex` of the projected encoder output [1, T, P] into the P
// elements of `buffer`, refusing a disagreeing width as fillEncoderStep does.
void fillEncoderProjStep(const platform::ml::MultiArray& buffer, const platform::ml::MultiArray& projected,
                         std::int64_t timeIndex);
// The same row as a new [1, 1, P].
platform::ml::MultiArray extractEncoderProjStep(const platform::ml::MultiArray& projected, std::int64_t timeIndex);

}  // namespace tessaro::NemotronMultilingualChunkBuffers
