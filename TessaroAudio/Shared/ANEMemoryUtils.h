#pragma once
// Multi-arrays laid out for the neural engine: 64-byte aligned storage with
// the innermost rows padded to a multiple of 16 elements; views into existing
// storage without copying; float-to-half conversion and a stride-aware copy.
// Stateless: every operation may be called from any thread.

#include "platform/ml/MultiArray.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessaro {

struct ANEMemoryUtils {
  static constexpr std::size_t aneAlignment = 64;  // bytes
  static constexpr int64_t aneTileSize = 16;       // elements

  // Equal when the cases are equal; what() names the case and the detail.
  class ANEMemoryError : public std::runtime_error {
  public:
    enum class Kind { allocationFailed, invalidShape, unsupportedDataType };
    explicit ANEMemoryError(Kind kind, const std::string& detail = {});
    Kind kind() const { return kind_; }
    bool operator==(const ANEMemoryError& other) const { return kind_ == other.kind_; }

  private:
    Kind kind_;
  };

  // Innermost stride 1; the next one the innermost extent rounded up to a
  // multiple of 16; every outer stride the next inner stride times the next
  // inner extent. [2, 3, 10] → [48, 16, 1]; [4, 32] → [32, 1]; [] → [].
  static std::vector<int64_t> calculateOptimalStrides(const std::vector<int64_t>& shape);

  // A new array over its own 64-byte aligned buffer with the strides above.
  // The buffer holds stride[0] × shape[0] elements rounded up to 64 bytes (at
  // least 64), zero-filled when `zeroClear`, freed with the last handle.
  // Throws ANEMemoryError(allocationFailed) when the memory cannot be had and
  // the runtime's MLError when it refuses the shape.
  static platform::ml::MultiArray createAlignedArray(const std::vector<int64_t>& shape,
                                                      platform::ml::DataType dataType, bool zeroClear);

  // A view of `source`'s storage starting `offset` elements in, with `strides`
  // or, when none are given, the aligned strides of `shape`. Throws
  // ANEMemoryError(invalidShape) when stride[0] × shape[0] elements from
  // `offset` pass the source's stride[0] × shape[0], or the runtime's MLError
  // when the view would leave the source's storage. The view keeps the
  // storage alive.
  static platform::ml::MultiArray createZeroCopyView(const platform::ml::MultiArray& source, int64_t offset,
                                                      const std::vector<int64_t>& shape,
                                                      const std::optional<std::vector<int64_t>>& strides = {});

  // A new aligned float16 array of the source's shape holding the source's
  // float32 values, element for element through both arrays' strides (the
  // padding of the new array is left unwritten). Throws
  // ANEMemoryError(unsupportedDataType) for a source that is not float32.
  static platform::ml::MultiArray convertToFloat16(const platform::ml::MultiArray& source);

  // Copies the elements of `source` into `destination`: one block when the
  // layouts agree, else one block per innermost row. Both must have the same
  // shape and element type and an innermost stride of 1; otherwise throws
  // ANEMemoryError (invalidShape, or unsupportedDataType for differing types)
  // and writes nothing.
  static void strideAwareCopy(const platform::ml::MultiArray& source, const platform::ml::MultiArray& destination);

  // Bytes per element: 2 for float16, 8 for float64, 1 for int8, 4 otherwise.
  static std::size_t getElementSize(platform::ml::DataType dataType);
};

}  // namespace tessaro
