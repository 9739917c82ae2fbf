/*
 * Builds multi-arrays over 64-byte aligned buffers whose innermost rows are padded to 16 elements,
 * and moves data between such layouts. calculateOptimalStrides fixes the padded layout that
 * createAlignedArray allocates for and that createZeroCopyView uses when no strides are given.
 * convertToFloat16 allocates through createAlignedArray, then walks both layouts row by row with
 * forEachRow, which strideAwareCopy also uses when strides differ. Errors are ANEMemoryError,
 * whose message starts with the case name, or the runtime's MLError.
 */
#include "TessaroAudio/Shared/ANEMemoryUtils.h"

#include "platform/ml/Float16.h"
#include "platform/ml/MLError.h"

#include <cstdlib>
#include <cstring>

namespace tessaro {

using platform::ml::DataType;
using platform::ml::MultiArray;

namespace {

using Error = ANEMemoryUtils::ANEMemoryError;

// Prefix of every ANEMemoryError message; the return after the switch covers a Kind value outside
// the three enumerators.
const char* caseName(Error::Kind kind) {
  switch (kind) {
    case Error::Kind::allocationFailed: return "ANEMemoryError.allocationFailed";
    case Error::Kind::invalidShape: return "ANEMemoryError.invalidShape";
    case Error::Kind::unsupportedDataType: return "ANEMemoryError.unsupportedDataType";
  }
  return "ANEMemoryError";
}

// Calls visit(firstOffset, secondOffset) with the storage offsets of every
// innermost row of `shape` in two layouts, outer indices in row-major order.
template <typename Visit>
void forEachRow(const std::vector<int64_t>& shape, const std::vector<int64_t>& first,
                const std::vector<int64_t>& second, Visit&& visit) {
  // Works like an odometer over the outer indices: each row adds the innermost outer stride to
  // both offsets, and when an index wraps, its whole extent is subtracted and the carry moves one
  // dimension out. For shape [2, 3, 10] with strides [30, 10, 1] and [48, 16, 1] the pairs are
  // (0,0), (10,16), (20,32), then the wrap resets both and dimension 0 gives (30,48).
  const std::size_t outer = shape.size() - 1;
  int64_t rows = 1;
  for (std::size_t d = 0; d < outer; ++d) rows *= shape[d];
  std::vector<int64_t> index(outer, 0);
  int64_t a = 0, b = 0;
  for (int64_t row = 0; row < rows; ++row) {
    visit(a, b);
    for (std::size_t d = outer; d-- > 0;) {
      a += first[d];
      b += second[d];
      if (++index[d] < shape[d]) break;
      a -= first[d] * shape[d];
      b -= second[d] * shape[d];
      index[d] = 0;
    }
  }
}

}  // namespace

ANEMemoryUtils::ANEMemoryError::ANEMemoryError(Kind kind, const std::string& detail)
    : std::runtime_error(detail.empty() ? std::string(caseName(kind)) : std::string(caseName(kind)) + ": " + detail),
      kind_(kind) {}

std::size_t ANEMemoryUtils::getElementSize(DataType dataType) { return platform::ml::elementSize(dataType); }

std::vector<int64_t> ANEMemoryUtils::calculateOptimalStrides(const std::vector<int64_t>& shape) {
  const std::size_t rank = shape.size();
  std::vector<int64_t> strides(rank, 1);
  if (rank >= 2) {
    const int64_t inner = shape[rank - 1];
    // Rounds the innermost extent up to whole tiles: [3, 17] gives 17 → 32, so strides [32, 1]; a
    // rank-1 shape keeps its single stride of 1.
    strides[rank - 2] = (inner + aneTileSize - 1) / aneTileSize * aneTileSize;
    for (std::size_t k = rank - 2; k-- > 0;) strides[k] = strides[k + 1] * shape[k + 1];
  }
  return strides;
}

MultiArray ANEMemoryUtils::createAlignedArray(const std::vector<int64_t>& shape, DataType dataType, bool zeroClear) {
  for (int64_t extent : shape) {
    if (extent < 0) {
      throw platform::ml::MLError(platform::ml::MLError::Code::invalidArgument,
                                  "negative extent in shape " + MultiArray::describeShape(shape));
    }
  }
  const std::vector<int64_t> strides = calculateOptimalStrides(shape);
  int64_t span = 0;
  int64_t bytes = 0;
  // Storage spans stride[0] × shape[0] elements; both products are overflow-checked, and the last
  // test leaves room to round bytes up to the alignment without passing INT64_MAX.
  if (!shape.empty() && (__builtin_mul_overflow(strides[0], shape[0], &span) ||
                         __builtin_mul_overflow(span, static_cast<int64_t>(getElementSize(dataType)), &bytes) ||
                         bytes > INT64_MAX - static_cast<int64_t>(aneAlignment))) {
    throw ANEMemoryError(ANEMemoryError::Kind::allocationFailed, "shape " + MultiArray::describeShape(shape));
  }
  // aligned_alloc takes a size that is a multiple of the alignment, so bytes round up to 64, and
  // zero bytes (empty shape or a zero extent) still get one block: float32 [5] needs 20 bytes and
  // gets 64.
  const std::size_t size =
      bytes == 0 ? aneAlignment : (static_cast<std::size_t>(bytes) + aneAlignment - 1) / aneAlignment * aneAlignment;
  void* buffer = std::aligned_alloc(aneAlignment, size);
  if (buffer == nullptr) {
    throw ANEMemoryError(ANEMemoryError::Kind::allocationFailed, std::to_string(size) + " bytes");
  }
  if (zeroClear) std::memset(buffer, 0, size);
  // Until overMemory returns, the buffer has no deleter attached, so a throw there frees it here
  // and rethrows the runtime's error.
  try {
    return MultiArray::overMemory(buffer, size, shape, dataType, strides, [](void* p) { std::free(p); });
  } catch (...) {
    std::free(buffer);
    throw;
  }
}

MultiArray ANEMemoryUtils::createZeroCopyView(const MultiArray& source, int64_t offset,
                                              const std::vector<int64_t>& shape,
                                              const std::optional<std::vector<int64_t>>& strides) {
  const std::vector<int64_t> viewStrides = strides ? *strides : calculateOptimalStrides(shape);
  if (viewStrides.size() != shape.size()) {
    throw ANEMemoryError(ANEMemoryError::Kind::invalidShape, "strides " + MultiArray::describeShape(viewStrides) +
                                                                 " for shape " + MultiArray::describeShape(shape));
  }
  // 128-bit arithmetic keeps stride × extent and the offset sum from overflowing int64.
  const __int128 viewSpan = shape.empty() ? 0 : static_cast<__int128>(viewStrides[0]) * shape[0];
  const __int128 sourceSpan = static_cast<__int128>(source.strides()[0]) * source.shape()[0];
  const __int128 size = static_cast<__int128>(getElementSize(source.dataType()));
  // For a float32 source [4, 32] (span 128), a view [2, 32] with strides [32, 1] fits at offset 64
  // (64 + 64 = 128) but not at 65.
  if (sourceSpan * size < static_cast<__int128>(offset) * size + viewSpan * size) {
    throw ANEMemoryError(ANEMemoryError::Kind::invalidShape,
                         "a view of shape " + MultiArray::describeShape(shape) + " at element " +
                             std::to_string(offset) + " passes a source of shape " + source.shapeDescription());
  }
  return MultiArray::view(source, offset, shape, viewStrides);
}

MultiArray ANEMemoryUtils::convertToFloat16(const MultiArray& source) {
  if (source.dataType() != DataType::float32) {
    throw ANEMemoryError(ANEMemoryError::Kind::unsupportedDataType,
                         "expected float32, got " + std::string(platform::ml::dataTypeName(source.dataType())));
  }
  MultiArray result = createAlignedArray(source.shape(), DataType::float16, false);
  if (source.count() == 0) return result;
  const std::vector<int64_t>& shape = source.shape();
  const int64_t inner = shape.back();
  // Row-wise conversion needs contiguous source rows; any other layout is left to the result's
  // copyFrom.
  if (source.strides().back() != 1) {
    result.copyFrom(source);
    return result;
  }
  // Row by row through both layouts: the new array's rows are padded to 16
  // elements, the source's may be padded differently or not at all.
  const float* from = source.data<float>();
  uint16_t* to = result.data<uint16_t>();
  forEachRow(shape, source.strides(), result.strides(), [&](int64_t sourceRow, int64_t resultRow) {
    platform::ml::convertFloatToHalf(from + sourceRow, to + resultRow, static_cast<std::size_t>(inner));
  });
  return result;
}

void ANEMemoryUtils::strideAwareCopy(const MultiArray& source, const MultiArray& destination) {
  const std::size_t rank = source.rank();
  if (rank == 0) return;
  if (source.shape() != destination.shape()) {
    throw ANEMemoryError(ANEMemoryError::Kind::invalidShape, "copy from shape " + source.shapeDescription() +
                                                                 " into shape " + destination.shapeDescription());
  }
  if (source.dataType() != destination.dataType()) {
    throw ANEMemoryError(ANEMemoryError::Kind::unsupportedDataType,
                         "copy from " + std::string(platform::ml::dataTypeName(source.dataType())) + " into " +
                             std::string(platform::ml::dataTypeName(destination.dataType())));
  }
  if (source.strides().back() != 1 || destination.strides().back() != 1) {
    throw ANEMemoryError(ANEMemoryError::Kind::invalidShape, "copy needs an innermost stride of 1 on both sides");
  }
  // Shape, type and stride checks run first, so mismatched empty arrays still throw before this
  // return.
  if (source.count() == 0) return;
  const std::size_t size = platform::ml::elementSize(source.dataType());
  const auto* from = static_cast<const std::byte*>(source.dataPointer());
  auto* to = static_cast<std::byte*>(destination.dataPointer());
  const std::vector<int64_t>& shape = source.shape();
  if (source.strides() == destination.strides()) {
    // One block from the first element to the last, padding between rows
    // included; both arrays' storage holds that much (the runtime checks it).
    int64_t last = 0;
    // Offset of the last element: for [2, 3, 10] with strides [48, 16, 1] it is 48 + 32 + 9 = 89,
    // so 90 elements move.
    for (std::size_t d = 0; d < rank; ++d) last += (shape[d] - 1) * source.strides()[d];
    std::memmove(to, from, static_cast<std::size_t>(last + 1) * size);
    return;
  }
  const std::size_t rowBytes = static_cast<std::size_t>(shape.back()) * size;
  if (rank == 1) {
    std::memmove(to, from, rowBytes);
    return;
  }
  // Each innermost row moves as its own block, element offsets scaled to bytes.
  forEachRow(shape, source.strides(), destination.strides(), [&](int64_t sourceRow, int64_t destinationRow) {
    std::memmove(to + destinationRow * static_cast<int64_t>(size), from + sourceRow * static_cast<int64_t>(size),
                 rowBytes);
  });
}

}  // namespace tessaro
