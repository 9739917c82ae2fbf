#pragma once
// Reads the first values of a model output as 32-bit floats in logical
// (row-major) order, through the array's strides and of any element type
// (16-bit floats are widened). A dense 32-bit array is copied in one block.

#include "platform/ml/MultiArray.h"

#include <cstddef>
#include <string>
#include <vector>

namespace tessaro {

// Throws PocketTTSError::processingFailed ("<what> has <n> values, expected
// at least <count>") when the array holds fewer than `count` elements.
std::vector<float> readLogicalFloats(const platform::ml::MultiArray& array, std::size_t count, const std::string& what);

}  // namespace tessaro
