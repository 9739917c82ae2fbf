/*
 * Implements an n-dimensional numeric array over shared memory. A MultiArray holds a Layout
 * (shape, strides in elements, element type, byte offset and element count) that points at a
 * shared Storage. That Storage owns or borrows the bytes and runs its deallocator when the last
 * Layout using it goes away. Views share their source's Storage, so writes through one show in the
 * other. Every constructor validates the shape and strides with validatedReach and records whether
 * the layout is dense, which enables memcpy and memset fast paths. Element access converts through
 * double: load and store switch on the element type, and forEachOffset visits storage offsets in
 * row-major logical order for whole-array reads, writes, fills and copies.
 */
#include "platform/ml/MultiArray.h"

#include "platform/ml/Float16.h"
#include "platform/ml/MLError.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>

namespace platform::ml {

// Runs the deallocator, when one is set, on destruction; copying is disabled so that one block is
// released at most once.
struct MultiArray::Storage {
  void* bytes = nullptr;
  std::size_t byteCount = 0;
  Deallocator deallocator;

  Storage(void* b, std::size_t n, Deallocator d) : bytes(b), byteCount(n), deallocator(std::move(d)) {}
  Storage(const Storage&) = delete;
  Storage& operator=(const Storage&) = delete;
  ~Storage() {
    if (deallocator) deallocator(bytes);
  }
};

struct MultiArray::Layout {
  std::shared_ptr<Storage> storage;
  std::size_t byteOffset = 0;  // of the first element, from the start of the storage
  std::vector<int64_t> shape;
  std::vector<int64_t> strides;
  DataType dataType = DataType::float32;
  int64_t count = 0;
  // True when the strides are the dense row-major ones for the shape, so that a linear index
  // equals a storage offset.
  bool contiguous = false;
};

namespace {

// Allocations are rounded up to a multiple of 64 bytes and aligned to 64, with at least 64 bytes
// even for an empty array.
constexpr std::size_t kAlignment = 64;

[[noreturn]] void fail(MLError::Code code, const std::string& message) { throw MLError(code, message); }

std::string join(std::span<const int64_t> values) {
  std::ostringstream out;
  out << '[';
  for (std::size_t i = 0; i < values.size(); ++i) out << (i ? ", " : "") << values[i];
  out << ']';
  return out.str();
}

// Checks the shape and strides and returns the number of bytes the layout
// reaches from its first element (0 for an array without elements).
std::size_t validatedReach(const std::vector<int64_t>& shape, const std::vector<int64_t>& strides,
                           DataType type, int64_t& count) {
  if (shape.empty()) fail(MLError::Code::invalidArgument, "a multi-array needs at least one dimension");
  if (strides.size() != shape.size()) {
    fail(MLError::Code::invalidArgument, "strides " + join(strides) + " do not match shape " + join(shape));
  }
  // count is built with overflow checks on every extent, including those next to a zero extent; a
  // zero extent makes count 0 and the reach 0, which skips the stride checks below.
  count = 1;
  int64_t lastOffset = 0;
  bool empty = false;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    if (shape[i] < 0) fail(MLError::Code::invalidArgument, "negative extent in shape " + join(shape));
    if (strides[i] < 0) fail(MLError::Code::invalidArgument, "negative stride in strides " + join(strides));
    if (shape[i] == 0) empty = true;
    if (__builtin_mul_overflow(count, shape[i], &count)) {
      fail(MLError::Code::invalidArgument, "shape " + join(shape) + " has too many elements");
    }
  }
  if (empty) return 0;
  // The last element sits at the sum of (extent - 1) * stride. For example, shape [2, 3] with
  // strides [3, 1] gives 1*3 + 2*1 = 5, so for float32 the reach is (5 + 1) * 4 = 24 bytes.
  for (std::size_t i = 0; i < shape.size(); ++i) {
    int64_t term;
    if (__builtin_mul_overflow(shape[i] - 1, strides[i], &term) ||
        __builtin_add_overflow(lastOffset, term, &lastOffset)) {
      fail(MLError::Code::invalidArgument, "strides " + join(strides) + " reach too far for shape " + join(shape));
    }
  }
  int64_t bytes;
  if (__builtin_mul_overflow(lastOffset + 1, static_cast<int64_t>(elementSize(type)), &bytes)) {
    fail(MLError::Code::invalidArgument, "strides " + join(strides) + " reach too far for shape " + join(shape));
  }
  return static_cast<std::size_t>(bytes);
}

// Walks from the innermost dimension, expecting each stride to equal the product of the extents
// inside it; dimensions of extent 1 accept any stride. For example, shape [2, 1, 3] with strides
// [3, 99, 1] is dense.
bool isDense(const std::vector<int64_t>& shape, const std::vector<int64_t>& strides) {
  int64_t expected = 1;
  for (std::size_t i = shape.size(); i-- > 0;) {
    if (shape[i] != 1 && strides[i] != expected) return false;
    // An empty array's other extents may multiply beyond the range: no stride
    // of an outer dimension can then match.
    if (i > 0 && __builtin_mul_overflow(expected, shape[i], &expected)) return false;
  }
  return true;
}

// Reads the element at an element offset, not a byte offset, and widens it to double; the integer
// types convert exactly, and float16 goes through halfToFloat.
double load(const void* base, DataType type, int64_t offset) {
  switch (type) {
    case DataType::float16: return halfToFloat(static_cast<const uint16_t*>(base)[offset]);
    case DataType::float32: return static_cast<const float*>(base)[offset];
    case DataType::float64: return static_cast<const double*>(base)[offset];
    case DataType::int32: return static_cast<const int32_t*>(base)[offset];
    case DataType::int8: return static_cast<const int8_t*>(base)[offset];
  }
  return 0;
}

template <typename Int>
Int saturate(double value) {
  if (std::isnan(value)) return 0;
  if (value <= static_cast<double>(std::numeric_limits<Int>::min())) return std::numeric_limits<Int>::min();
  if (value >= static_cast<double>(std::numeric_limits<Int>::max())) return std::numeric_limits<Int>::max();
  return static_cast<Int>(value);
}

void store(void* base, DataType type, int64_t offset, double value) {
  switch (type) {
    // float16 is rounded through float32 first, and int32 and int8 saturate rather than wrap.
    case DataType::float16: static_cast<uint16_t*>(base)[offset] = floatToHalf(static_cast<float>(value)); return;
    case DataType::float32: static_cast<float*>(base)[offset] = static_cast<float>(value); return;
    case DataType::float64: static_cast<double*>(base)[offset] = value; return;
    case DataType::int32: static_cast<int32_t*>(base)[offset] = saturate<int32_t>(value); return;
    case DataType::int8: static_cast<int8_t*>(base)[offset] = saturate<int8_t>(value); return;
  }
}

// Calls visit(storageOffset) for every element in row-major logical order.
template <typename Visit>
void forEachOffset(const std::vector<int64_t>& shape, const std::vector<int64_t>& strides, int64_t count,
                   Visit&& visit) {
  // Visits each row of the innermost dimension, then advances the outer indices. For shape [2, 3]
  // with strides [1, 2] it yields 0, 2, 4, then 1, 3, 5. A count of 0 returns before any extent is
  // read, and rank 1 never enters the odometer loop.
  if (count == 0) return;
  const std::size_t rank = shape.size();
  std::vector<int64_t> index(rank, 0);
  const int64_t inner = shape[rank - 1];
  const int64_t innerStride = strides[rank - 1];
  int64_t rowBase = 0;
  for (int64_t done = 0; done < count; done += inner) {
    for (int64_t j = 0; j < inner; ++j) visit(rowBase + j * innerStride);
    // Advance the outer index (all but the last dimension), odometer style.
    for (std::size_t d = rank - 1; d-- > 0;) {
      rowBase += strides[d];
      if (++index[d] < shape[d]) break;
      // On wrap-around, the dimension's whole contribution, stride * extent, is taken back before
      // carrying into the next outer index.
      rowBase -= strides[d] * shape[d];
      index[d] = 0;
    }
  }
}

}  // namespace

void throwElementTypeMismatch(DataType expected, DataType actual) {
  fail(MLError::Code::typeMismatch, "multi-array holds " + std::string(dataTypeName(actual)) + ", not " +
                                        std::string(dataTypeName(expected)));
}

// Row-major strides in elements: shape [2, 3, 4] gives [12, 4, 1]. A zero extent is counted as 1,
// so shape [0, 5] still gets [5, 1].
std::vector<int64_t> MultiArray::denseStrides(std::span<const int64_t> shape) {
  std::vector<int64_t> strides(shape.size(), 1);
  int64_t stride = 1;
  for (std::size_t i = shape.size(); i-- > 0;) {
    strides[i] = stride;
    // The outermost extent needs no stride beyond it; any other product that
    // leaves the range is a shape no memory can hold.
    if (i > 0 && __builtin_mul_overflow(stride, std::max<int64_t>(shape[i], 1), &stride)) {
      fail(MLError::Code::invalidArgument, "shape " + join(shape) + " has too many elements");
    }
  }
  return strides;
}

std::string MultiArray::describeShape(std::span<const int64_t> shape) { return join(shape); }

MultiArray::MultiArray(std::vector<int64_t> shape, DataType dataType) {
  auto layout = std::make_shared<Layout>();
  layout->strides = denseStrides(shape);
  const std::size_t reach = validatedReach(shape, layout->strides, dataType, layout->count);
  // Rounds the reach up to a multiple of 64: a reach of 24 bytes allocates 64, a reach of 100
  // allocates 128, and an empty array still gets 64.
  const std::size_t allocation = std::max(kAlignment, (reach + kAlignment - 1) / kAlignment * kAlignment);
  // aligned_alloc requires the size to be a multiple of the alignment, which the rounding above
  // provides.
  void* bytes = std::aligned_alloc(kAlignment, allocation);
  if (bytes == nullptr) {
    fail(MLError::Code::invalidArgument, "cannot allocate " + std::to_string(allocation) + " bytes for shape " +
                                             join(shape));
  }
  // New arrays start zeroed, padding included.
  std::memset(bytes, 0, allocation);
  // byteCount records the padded allocation, so bytesAvailable can exceed the bytes the shape
  // reaches.
  layout->storage = std::make_shared<Storage>(bytes, allocation, [](void* p) { std::free(p); });
  layout->shape = std::move(shape);
  layout->dataType = dataType;
  layout->contiguous = true;
  impl_ = std::move(layout);
}

MultiArray MultiArray::overMemory(void* bytes, std::size_t byteCount, std::vector<int64_t> shape,
                                  DataType dataType, std::vector<int64_t> strides, Deallocator deallocator) {
  auto layout = std::make_shared<Layout>();
  // Wraps the caller's memory by pointer; empty strides mean dense ones. The memory must cover the
  // layout's reach and may be null only when the array has no elements, and the deallocator runs
  // once the last array using the memory is destroyed.
  if (strides.empty()) strides = denseStrides(shape);
  const std::size_t reach = validatedReach(shape, strides, dataType, layout->count);
  if (reach > byteCount) {
    fail(MLError::Code::outOfBounds, "shape " + join(shape) + " with strides " + join(strides) + " reaches " +
                                         std::to_string(reach) + " bytes, but the memory holds " +
                                         std::to_string(byteCount));
  }
  if (bytes == nullptr && reach > 0) fail(MLError::Code::invalidArgument, "no memory given for a multi-array");
  layout->contiguous = isDense(shape, strides);
  layout->shape = std::move(shape);
  layout->strides = std::move(strides);
  layout->dataType = dataType;
  layout->storage = std::make_shared<Storage>(bytes, byteCount, std::move(deallocator));
  return MultiArray(std::move(layout));
}

MultiArray MultiArray::view(const MultiArray& source, int64_t elementOffset, std::vector<int64_t> shape,
                            std::vector<int64_t> strides) {
  auto layout = std::make_shared<Layout>();
  if (strides.empty()) strides = denseStrides(shape);
  const DataType type = source.dataType();
  const std::size_t reach = validatedReach(shape, strides, type, layout->count);
  const std::size_t available = source.bytesAvailable();
  const std::size_t size = elementSize(type);
  // The offset is checked in whole elements first, so multiplying it by the element size cannot
  // overflow; then the reach must fit in what is left after it. For example, 100 bytes of float32
  // (25 elements) with offset 20 leaves 20 bytes, which is room for a dense shape [5].
  if (elementOffset < 0 || static_cast<std::size_t>(elementOffset) > available / size ||
      reach > available - static_cast<std::size_t>(elementOffset) * size) {
    fail(MLError::Code::outOfBounds, "a view of shape " + join(shape) + " with strides " + join(strides) +
                                         " at element " + std::to_string(elementOffset) +
                                         " reaches past its source's storage of " + std::to_string(available / size) +
                                         " elements");
  }
  layout->contiguous = isDense(shape, strides);
  layout->shape = std::move(shape);
  layout->strides = std::move(strides);
  layout->dataType = type;
  // The view shares its source's storage, so it keeps that memory alive, and byte offsets
  // accumulate across views of views.
  layout->storage = source.impl_->storage;
  layout->byteOffset = source.impl_->byteOffset + static_cast<std::size_t>(elementOffset) * size;
  return MultiArray(std::move(layout));
}

MultiArray MultiArray::fromValues(std::vector<int64_t> shape, DataType dataType, std::span<const double> values) {
  MultiArray array(std::move(shape), dataType);
  array.setValues(values);
  return array;
}

MultiArray MultiArray::fromValues(std::vector<int64_t> shape, DataType dataType,
                                  std::initializer_list<double> values) {
  return fromValues(std::move(shape), dataType, std::span<const double>(values.begin(), values.size()));
}

MultiArray MultiArray::fromFloats(std::vector<int64_t> shape, std::span<const float> values) {
  MultiArray array(std::move(shape), DataType::float32);
  array.setFloatValues(values);
  return array;
}

const std::vector<int64_t>& MultiArray::shape() const { return impl_->shape; }
const std::vector<int64_t>& MultiArray::strides() const { return impl_->strides; }
DataType MultiArray::dataType() const { return impl_->dataType; }
int64_t MultiArray::count() const { return impl_->count; }
bool MultiArray::isContiguous() const { return impl_->contiguous; }

void* MultiArray::dataPointer() const {
  return static_cast<std::byte*>(impl_->storage->bytes) + impl_->byteOffset;
}

// Counts from this array's first element to the end of the storage, not just the bytes its shape
// covers.
std::size_t MultiArray::bytesAvailable() const { return impl_->storage->byteCount - impl_->byteOffset; }

// Compares storage blocks, so a view and its source count as sharing storage even where their
// elements do not overlap.
bool MultiArray::sharesStorageWith(const MultiArray& other) const { return impl_->storage == other.impl_->storage; }

std::string MultiArray::shapeDescription() const { return join(impl_->shape); }

// The offset is in elements from dataPointer(), with each index bounded by its extent: for strides
// [3, 1], index {1, 2} maps to 1*3 + 2*1 = 5.
int64_t MultiArray::storageOffset(std::span<const int64_t> index) const {
  const auto& shape = impl_->shape;
  if (index.size() != shape.size()) {
    fail(MLError::Code::outOfBounds, "index " + join(index) + " does not fit shape " + join(shape));
  }
  int64_t offset = 0;
  for (std::size_t i = 0; i < index.size(); ++i) {
    if (index[i] < 0 || index[i] >= shape[i]) {
      fail(MLError::Code::outOfBounds, "index " + join(index) + " is outside shape " + join(shape));
    }
    offset += index[i] * impl_->strides[i];
  }
  return offset;
}

int64_t MultiArray::storageOffset(int64_t linearIndex) const {
  if (linearIndex < 0 || linearIndex >= impl_->count) {
    fail(MLError::Code::outOfBounds, "element " + std::to_string(linearIndex) + " is outside shape " +
                                         join(impl_->shape));
  }
  // A dense layout maps linear indices to themselves; otherwise the index is split into
  // coordinates from the innermost dimension outward. For example, with shape [2, 3], strides [1,
  // 2] and index 4: 4 % 3 = 1 contributes 2, then 1 % 2 = 1 contributes 1, so the offset is 3.
  if (impl_->contiguous) return linearIndex;
  int64_t offset = 0;
  for (std::size_t i = impl_->shape.size(); i-- > 0;) {
    offset += (linearIndex % impl_->shape[i]) * impl_->strides[i];
    linearIndex /= impl_->shape[i];
  }
  return offset;
}

double MultiArray::value(int64_t linearIndex) const {
  return load(dataPointer(), impl_->dataType, storageOffset(linearIndex));
}

double MultiArray::value(std::initializer_list<int64_t> index) const {
  return load(dataPointer(), impl_->dataType, storageOffset(std::span<const int64_t>(index.begin(), index.size())));
}

void MultiArray::setValue(int64_t linearIndex, double value) const {
  store(dataPointer(), impl_->dataType, storageOffset(linearIndex), value);
}

void MultiArray::setValue(std::initializer_list<int64_t> index, double value) const {
  store(dataPointer(), impl_->dataType, storageOffset(std::span<const int64_t>(index.begin(), index.size())), value);
}

std::vector<double> MultiArray::values() const {
  std::vector<double> result;
  // Values come out in row-major logical order whatever the strides, so the result matches a dense
  // copy of the array.
  result.reserve(static_cast<std::size_t>(impl_->count));
  const void* base = dataPointer();
  const DataType type = impl_->dataType;
  forEachOffset(impl_->shape, impl_->strides, impl_->count,
                [&](int64_t offset) { result.push_back(load(base, type, offset)); });
  return result;
}

std::vector<float> MultiArray::floatValues() const {
  std::vector<float> result;
  result.reserve(static_cast<std::size_t>(impl_->count));
  const void* base = dataPointer();
  const DataType type = impl_->dataType;
  forEachOffset(impl_->shape, impl_->strides, impl_->count,
                [&](int64_t offset) { result.push_back(static_cast<float>(load(base, type, offset))); });
  return result;
}

void MultiArray::setValues(std::span<const double> values) const {
  // The number of values must equal the element count exactly; they are written in row-major
  // logical order.
  if (static_cast<int64_t>(values.size()) != impl_->count) {
    fail(MLError::Code::invalidArgument, std::to_string(values.size()) + " values for an array of shape " +
                                             join(impl_->shape));
  }
  void* base = dataPointer();
  const DataType type = impl_->dataType;
  std::size_t i = 0;
  forEachOffset(impl_->shape, impl_->strides, impl_->count,
                [&](int64_t offset) { store(base, type, offset, values[i++]); });
}

void MultiArray::setFloatValues(std::span<const float> values) const {
  if (static_cast<int64_t>(values.size()) != impl_->count) {
    fail(MLError::Code::invalidArgument, std::to_string(values.size()) + " values for an array of shape " +
                                             join(impl_->shape));
  }
  // A dense float32 array takes the values in one memcpy; other layouts or types convert element
  // by element.
  if (impl_->contiguous && impl_->dataType == DataType::float32) {
    std::memcpy(dataPointer(), values.data(), values.size() * sizeof(float));
    return;
  }
  void* base = dataPointer();
  const DataType type = impl_->dataType;
  std::size_t i = 0;
  forEachOffset(impl_->shape, impl_->strides, impl_->count,
                [&](int64_t offset) { store(base, type, offset, values[i++]); });
}

void MultiArray::fill(double value) const {
  void* base = dataPointer();
  const DataType type = impl_->dataType;
  // Only +0.0 uses memset: -0.0 has its sign bit set, so it goes through store like any other
  // value.
  if (impl_->contiguous && value == 0.0 && !std::signbit(value)) {
    std::memset(base, 0, static_cast<std::size_t>(impl_->count) * elementSize(type));
    return;
  }
  forEachOffset(impl_->shape, impl_->strides, impl_->count, [&](int64_t offset) { store(base, type, offset, value); });
}

void MultiArray::copyFrom(const MultiArray& source) const {
  // Shapes must match exactly; element types may differ and are converted through double.
  if (source.shape() != shape()) {
    fail(MLError::Code::invalidArgument, "cannot copy an array of shape " + source.shapeDescription() +
                                             " into one of shape " + shapeDescription());
  }
  if (isSameArray(source)) return;
  const DataType type = impl_->dataType;
  // When the types match and both arrays are dense, one memmove does the copy, and it also copes
  // with overlapping ranges in shared storage.
  if (type == source.dataType() && impl_->contiguous && source.isContiguous()) {
    std::memmove(dataPointer(), source.dataPointer(), static_cast<std::size_t>(impl_->count) * elementSize(type));
    return;
  }
  // This path also covers differing types, since values() converts to double and setValues
  // converts back.
  if (sharesStorageWith(source)) {
    setValues(source.values());  // a full read first: the layouts may overlap in any way
    return;
  }
  // Source offsets are gathered in row-major order so they pair with the destination's offsets,
  // which are visited in the same order, even when the two arrays' strides differ.
  std::vector<int64_t> sourceOffsets;
  sourceOffsets.reserve(static_cast<std::size_t>(impl_->count));
  forEachOffset(source.shape(), source.strides(), source.count(),
                [&](int64_t offset) { sourceOffsets.push_back(offset); });
  const void* from = source.dataPointer();
  const DataType fromType = source.dataType();
  void* to = dataPointer();
  std::size_t i = 0;
  // Matching types copy raw bytes per element, avoiding the round trip through double.
  if (type == fromType) {
    const std::size_t size = elementSize(type);
    forEachOffset(impl_->shape, impl_->strides, impl_->count, [&](int64_t offset) {
      std::memcpy(static_cast<std::byte*>(to) + offset * static_cast<int64_t>(size),
                  static_cast<const std::byte*>(from) + sourceOffsets[i++] * static_cast<int64_t>(size), size);
    });
    return;
  }
  // Different types convert each element through double, with store clamping integer targets.
  forEachOffset(impl_->shape, impl_->strides, impl_->count,
                [&](int64_t offset) { store(to, type, offset, load(from, fromType, sourceOffsets[i++])); });
}

}  // namespace platform::ml
