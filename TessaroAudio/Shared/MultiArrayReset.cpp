/*
 * Fills float32 or int32 arrays with one value, writing straight into contiguous storage and using
 * the array's own fill for strided layouts.
 */
#include "TessaroAudio/Shared/MultiArrayReset.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tessaro {

namespace {

// Example: 3.9 gives 3, -3.9 gives -3 and 1e12 gives INT32_MAX. NaN maps to 0 because clamp would
// pass it through and the cast would be undefined.
std::int32_t saturatedInt32(double value) {
  if (std::isnan(value)) return 0;
  constexpr double low = std::numeric_limits<std::int32_t>::min();
  constexpr double high = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::clamp(std::trunc(value), low, high));
}

}  // namespace

void resetMultiArray(const platform::ml::MultiArray& array, double value) {
  using platform::ml::DataType;
  const DataType type = array.dataType();
  if (type != DataType::float32 && type != DataType::int32) return;
  const auto count = static_cast<std::size_t>(array.count());
  if (count == 0) return;
  if (!array.isContiguous()) {
    // The runtime's own element-wise fill honours the strides.
    array.fill(type == DataType::float32 ? static_cast<double>(static_cast<float>(value))
                                         : static_cast<double>(saturatedInt32(value)));
    return;
  }
  if (type == DataType::float32)
    std::fill_n(array.data<float>(), count, static_cast<float>(value));
  else
    std::fill_n(array.data<std::int32_t>(), count, saturatedInt32(value));
}

}  // namespace tessaro
