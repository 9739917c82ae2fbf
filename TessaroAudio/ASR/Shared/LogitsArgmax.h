#pragma once
// The most likely token of every frame of a logits array.

#include "platform/ml/MultiArray.h"

#include <cstdint>
#include <vector>

namespace tessaro::LogitsArgmax {

// `logits` is [batch, frames, vocabulary, ...] with consecutive vocabulary
// entries (float32, or float16 converted once for all frames). Returns, for
// frame i in 0…frames-1, the index of the largest of the vocabulary values
// starting at element i × strides[1]; the first of equal maxima wins.
// `frames` beyond the array's frame extent is limited to it; 0 or less gives
// an empty list, and so does an array whose storage is too small for the
// frames. Never throws.
std::vector<int64_t> argmaxPerFrame(const platform::ml::MultiArray& logits, int64_t frames);

}  // namespace tessaro::LogitsArgmax
