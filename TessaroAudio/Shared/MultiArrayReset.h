#pragma once
// Fills model state and cache arrays with one value (usually 0).

#include "platform/ml/MultiArray.h"

namespace tessaro {

// Writes `value` into every element of a float32 or int32 array (as a float,
// or as an integer truncated toward zero and saturated, NaN as 0); arrays of
// other element types are left unchanged. Dense arrays are filled in one pass
// over their storage; strided ones element by element, so padding between
// rows is never touched and no element is missed.
void resetMultiArray(const platform::ml::MultiArray& array, double value);

}  // namespace tessaro
