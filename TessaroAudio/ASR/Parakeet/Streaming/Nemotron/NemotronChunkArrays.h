#pragma once
// The array copies of the Nemotron chunk pipeline. Every read goes through
// the source array's own strides and element type, so padded or float16
// model outputs are read correctly; the results are new dense float32 arrays.

#include "platform/ml/MultiArray.h"

#include <cstdint>
#include <optional>

namespace tessaro::NemotronChunkArrays {

// The encoder's mel input [1, M, totalMelFrames]: zeros, then the frames of
// `melCache` (when present) from frame 0, then the first
// min(totalMelFrames − preEncodeCache, chunk frames) frames of `chunkMel`
// from frame `preEncodeCache`. `chunkMel` and `melCache` are [1, M, frames].
// Requires 0 ≤ preEncodeCache ≤ totalMelFrames; nothing is written past the
// end of the result.
platform::ml::MultiArray prependMelCache(const platform::ml::MultiArray& chunkMel,
                                         const std::optional<platform::ml::MultiArray>& melCache,
                                         std::int64_t totalMelFrames, std::int64_t preEncodeCache);

// The last min(F, preEncodeCache) frames of the chunk's F mel frames, [1, M, n].
platform::ml::MultiArray extractMelCache(const platform::ml::MultiArray& chunkMel, std::int64_t preEncodeCache);

// The frames [begin, end) of an encoder output [1, D, T] (any element type
// and layout) as the float32 [1, D, 1] steps a joint network takes. A float32
// output is not copied: each step is a view of its storage through its own
// strides. Another element type is converted once, frame by frame, into a
// dense float32 array the steps are views of. Requires 0 ≤ begin ≤ end ≤ T.
class EncoderSteps {
public:
  EncoderSteps(const platform::ml::MultiArray& encoded, std::int64_t begin, std::int64_t end);
  // Frame t, begin ≤ t < end.
  platform::ml::MultiArray step(std::int64_t t) const;

private:
  platform::ml::MultiArray source_;
  std::int64_t begin_;
  bool converted_;
};

// The first step [0, i, 0] of a prediction network's output [1, H, U ≥ 1], as [1, H, 1].
platform::ml::MultiArray sliceDecoderOutput(const platform::ml::MultiArray& decoderOut);

}  // namespace tessaro::NemotronChunkArrays
