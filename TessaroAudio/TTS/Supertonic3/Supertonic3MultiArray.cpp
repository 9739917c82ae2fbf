/*
 * Turns flat spans into runtime multi-arrays and reads multi-arrays back as flat floats. Both
 * makers share one template that checks the value count against the shape's product before it
 * allocates; they differ only in element type and the stage named in errors.
 */
#include "TessaroAudio/TTS/Supertonic3/Supertonic3MultiArray.h"

#include "TessaroAudio/TTS/Supertonic3/Supertonic3Error.h"

#include <algorithm>
#include <optional>

namespace tessaro::Supertonic3MultiArray {
namespace {

namespace ml = platform::ml;

// The product of the extents, or nullopt when it leaves the 64-bit range.
std::optional<int64_t> product(const std::vector<int64_t>& shape) {
  int64_t result = 1;
  for (int64_t extent : shape) {
    // This compiler builtin stores the wrapped product and reports overflow. For example, {2, 3,
    // 4} gives 24, and an empty shape gives 1.
    if (__builtin_mul_overflow(result, extent, &result)) return std::nullopt;
  }
  return result;
}

template <typename T>
ml::MultiArray make(std::span<const T> values, const std::vector<int64_t>& shape, ml::DataType type,
                    const char* stage) {
  const auto count = product(shape);
  // For example, shape {2, 3} with 5 values throws, with 6 given as the expected count.
  if (!count || *count != static_cast<int64_t>(values.size())) {
    throw Supertonic3Error::invalidTensorShape(
        stage, (count ? std::to_string(*count) : std::string("overflow")) + " (shape " + ml::MultiArray::describeShape(shape) + ")",
        std::to_string(values.size()));
  }
  // The runtime wants rank 1 or more; a scalar is a one-element vector to it.
  ml::MultiArray array(shape.empty() ? std::vector<int64_t>{1} : shape, type);
  std::copy(values.begin(), values.end(), array.data<T>());
  return array;
}

}  // namespace

ml::MultiArray makeFloat32(std::span<const float> values, const std::vector<int64_t>& shape) {
  return make(values, shape, ml::DataType::float32, "makeFloat32");
}

ml::MultiArray makeInt32(std::span<const int32_t> values, const std::vector<int64_t>& shape) {
  return make(values, shape, ml::DataType::int32, "makeInt32");
}

std::vector<float> extractFloats(const ml::MultiArray& array) {
  // A contiguous float32 array is copied straight from its memory. Any other array goes through
  // floatValues.
  if (array.dataType() == ml::DataType::float32 && array.isContiguous()) {
    const float* first = array.data<float>();
    return std::vector<float>(first, first + array.count());
  }
  return array.floatValues();
}

}  // namespace tessaro::Supertonic3MultiArray
