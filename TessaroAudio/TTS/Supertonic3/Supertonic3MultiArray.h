#pragma once
// Moves values between plain arrays and the runtime's multi-arrays.

#include "platform/ml/MultiArray.h"

#include <cstdint>
#include <span>
#include <vector>

namespace tessaro::Supertonic3MultiArray {

// A new dense array of `shape` holding `values` row-major. Throws
// Supertonic3Error::invalidTensorShape (stage "makeFloat32" / "makeInt32")
// when the count differs from the shape's product (1 for an empty shape);
// the runtime's own refusals pass through unchanged.
platform::ml::MultiArray makeFloat32(std::span<const float> values, const std::vector<int64_t>& shape);
platform::ml::MultiArray makeInt32(std::span<const int32_t> values, const std::vector<int64_t>& shape);

// Every element in row-major logical order as float, read through the
// array's strides whatever its element type. Never fails.
std::vector<float> extractFloats(const platform::ml::MultiArray& array);

}  // namespace tessaro::Supertonic3MultiArray
