#pragma once
// Reading the Paraformer decoder's token choices, shared by the plain and
// the timed transcript.

#include "platform/ml/MultiArray.h"

#include <cstdint>
#include <vector>

namespace tessaro::ParaformerTokens {

// The most likely id at each of the first `tokenCount` positions of
// "logits" [1, positions, V]; arrays of any element type or layout are read
// through their strides.
std::vector<int64_t> argmaxIds(const platform::ml::MultiArray& logits, int64_t tokenCount);

// The blank, start and end ids, which carry no text.
bool isControl(int64_t id);

}  // namespace tessaro::ParaformerTokens
