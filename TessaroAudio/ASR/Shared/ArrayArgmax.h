#pragma once
// The index of the largest value of a logits vector, shared by the streaming
// recognizers' greedy decoders: the first of equal maxima wins and a NaN never
// wins (it is skipped, as a value below every other).

#include "platform/ml/MultiArray.h"

#include <cstdint>
#include <span>

namespace tessaro::ArrayArgmax {

// The index of the largest value; 0 when every value is NaN; −1 when empty.
std::int64_t argmax(std::span<const float> values);

// The same over the logical elements of `array` in row-major order, read
// through its strides, whatever its element type (float16 widened exactly).
std::int64_t argmax(const platform::ml::MultiArray& array);

}  // namespace tessaro::ArrayArgmax
