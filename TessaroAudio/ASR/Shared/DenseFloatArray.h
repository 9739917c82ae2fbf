#pragma once
// A recurrent state handed back to a model as its next input must be a dense
// float32 array, whatever element type and layout the model returned it in.

#include "platform/ml/MultiArray.h"

namespace tessaro {

// `source` itself when it is dense float32 (a prediction's outputs are never
// written again), else a dense float32 copy of its elements.
inline platform::ml::MultiArray denseFloat32(const platform::ml::MultiArray& source) {
  if (source.dataType() == platform::ml::DataType::float32 && source.isContiguous()) return source;
  platform::ml::MultiArray copy(source.shape(), platform::ml::DataType::float32);
  copy.copyFrom(source);
  return copy;
}

}  // namespace tessaro
