#pragma once
// Reads elements of a multi-array of any element type as 32-bit floats, by
// storage offset (in elements from the first element; see
// MultiArray::strides). The caller keeps offsets inside the array's extent;
// the reader itself checks nothing, so it costs one switch per element.

#include "platform/ml/Float16.h"
#include "platform/ml/MultiArray.h"

#include <cstdint>

namespace tessaro {

class ArrayElementReader {
public:
  explicit ArrayElementReader(const platform::ml::MultiArray& array)
      : bytes_(array.dataPointer()), type_(array.dataType()) {}

  float at(std::int64_t offset) const {
    using platform::ml::DataType;
    switch (type_) {
      case DataType::float16: return platform::ml::halfToFloat(static_cast<const std::uint16_t*>(bytes_)[offset]);
      case DataType::float32: return static_cast<const float*>(bytes_)[offset];
      case DataType::float64: return static_cast<float>(static_cast<const double*>(bytes_)[offset]);
      case DataType::int32: return static_cast<float>(static_cast<const std::int32_t*>(bytes_)[offset]);
      case DataType::int8: return static_cast<float>(static_cast<const std::int8_t*>(bytes_)[offset]);
    }
    return 0.0f;
  }

private:
  const void* bytes_;
  platform::ml::DataType type_;
};

}  // namespace tessaro
