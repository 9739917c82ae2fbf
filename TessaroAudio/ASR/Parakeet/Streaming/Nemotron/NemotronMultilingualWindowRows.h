#pragma once
// The two per-row operations of speculative blank decoding: one projected
// encoder frame copied (widened from float16 when need be) into a row of the
// window the batched joint takes, and the token one row of the batched
// joint's logits picks.

#include "platform/ml/MultiArray.h"

#include <cstdint>
#include <span>

namespace tessaro::NemotronMultilingualWindowRows {

// Copies frame `frame` of the projection [1, T, width] (float16 or float32,
// any strides) into the `width` floats at `row`.
void fillWindowRow(float* row, const platform::ml::MultiArray& projected, std::int64_t frame);

// The token row `row` of logits [1, K, 1, V] (float16 or float32, any
// strides) picks: the first maximum of a contiguous float32 row; else a
// scan from `blank` that moves only to a strictly greater score, so a row
// without any score above the lowest float (or V = 0) gives blank.
std::int64_t chooseRow(const platform::ml::MultiArray& logits, std::int64_t row, std::int64_t blank);

// The score of token `id` in row `row` of logits [1, K, 1, V].
float rowScore(const platform::ml::MultiArray& logits, std::int64_t row, std::int64_t id);

// Moves `best` and `index` (`offset` + i) to the first of the largest scores
// when that is strictly greater than `best`; NaN is never greater.
void updateFirstMaximum(std::span<const float> scores, std::int64_t offset, float& best, std::int64_t& index);

}  // namespace tessaro::NemotronMultilingualWindowRows
