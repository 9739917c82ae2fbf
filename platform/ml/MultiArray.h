#pragma once
// The runtime's n-dimensional array: a shape, strides (in elements, one per
// dimension, never negative), an element type and storage.
//
// A MultiArray is a handle with reference semantics: copies share the same
// elements, as the runtime's reference objects do, and shape, strides and type
// never change after creation. Element storage may be the runtime's own
// (64-byte aligned, zero-filled), caller memory with a deallocator, or a view
// into another array's storage; in every case the storage lives until the last
// array using it is gone. Every creation checks that each element the shape
// and strides can reach lies inside the storage.
//
// Element access is not synchronised: arrays shared between threads are
// coordinated by their users. Handles themselves may be copied from any thread.

#include "platform/ml/DataType.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

namespace platform::ml {

class MultiArray {
public:
  using Deallocator = std::function<void(void* bytes)>;

  // A new row-major array of `shape` (rank ≥ 1, extents ≥ 0), zero-filled,
  // in 64-byte aligned storage of the runtime. Throws MLError(invalidArgument).
  MultiArray(std::vector<int64_t> shape, DataType dataType);

  // An array over `byteCount` bytes of caller memory at `bytes`. Empty
  // `strides` means row-major dense. On success the array owns the memory
  // through `deallocator` (when given), which runs once when the last array
  // using it is gone; on failure (MLError: bad shape or strides, or elements
  // beyond `byteCount`) nothing is taken and the caller still owns the memory.
  static MultiArray overMemory(void* bytes, std::size_t byteCount, std::vector<int64_t> shape,
                               DataType dataType, std::vector<int64_t> strides = {},
                               Deallocator deallocator = {});

  // A view of `source`'s storage whose first element is `elementOffset`
  // elements past the source's first element, with the source's type. Empty
  // `strides` means row-major dense. The view keeps the storage alive and
  // frees nothing itself. Throws MLError(outOfBounds) when the view would reach
  // past the storage, MLError(invalidArgument) for a bad shape or strides.
  static MultiArray view(const MultiArray& source, int64_t elementOffset, std::vector<int64_t> shape,
                         std::vector<int64_t> strides = {});

  // A new dense array holding `values` in row-major order, converted to
  // `dataType`. Throws MLError(invalidArgument) when the count differs.
  static MultiArray fromValues(std::vector<int64_t> shape, DataType dataType, std::span<const double> values);
  static MultiArray fromValues(std::vector<int64_t> shape, DataType dataType, std::initializer_list<double> values);
  static MultiArray fromFloats(std::vector<int64_t> shape, std::span<const float> values);

  const std::vector<int64_t>& shape() const;
  const std::vector<int64_t>& strides() const;
  DataType dataType() const;
  std::size_t rank() const { return shape().size(); }
  // Product of the extents.
  int64_t count() const;
  // True when the strides are the row-major dense ones (no padding).
  bool isContiguous() const;

  // The first element. Writable through any handle (reference semantics).
  void* dataPointer() const;
  // The first element as T, where T matches the type: float (float32),
  // uint16_t (float16 bit patterns), double (float64), int32_t, int8_t.
  // Throws MLError(typeMismatch) otherwise.
  template <typename T>
  T* data() const;

  // Bytes from the first element to the end of the storage: the most any
  // layout over this array's storage may reach.
  std::size_t bytesAvailable() const;
  // The storage offset, in elements, of the element at `index` (one entry per
  // dimension) or at row-major logical `linearIndex`. Throws MLError(outOfBounds).
  int64_t storageOffset(std::span<const int64_t> index) const;
  int64_t storageOffset(std::initializer_list<int64_t> index) const {
    return storageOffset(std::span<const int64_t>(index.begin(), index.size()));
  }
  int64_t storageOffset(int64_t linearIndex) const;

  // Element access through the strides, converting to and from double
  // (integers saturate, NaN stores 0). Throws MLError(outOfBounds).
  double value(int64_t linearIndex) const;
  double value(std::initializer_list<int64_t> index) const;
  void setValue(int64_t linearIndex, double value) const;
  void setValue(std::initializer_list<int64_t> index, double value) const;

  // All elements in row-major logical order.
  std::vector<double> values() const;
  std::vector<float> floatValues() const;
  // Writes `values` in row-major logical order; the count must equal count().
  void setValues(std::span<const double> values) const;
  void setFloatValues(std::span<const float> values) const;
  // Sets every element (not the padding) to `value`.
  void fill(double value) const;

  // Copies the elements of `source` (same shape, any strides, any type,
  // converted) into this array. Reads everything before writing when the two
  // share storage. Throws MLError(invalidArgument) when the shapes differ.
  void copyFrom(const MultiArray& source) const;

  // True when both handles are the same array (copies of one handle).
  bool isSameArray(const MultiArray& other) const { return impl_ == other.impl_; }
  // True when both use the same storage (an array and its views).
  bool sharesStorageWith(const MultiArray& other) const;

  // "[1, 640, 1]".
  std::string shapeDescription() const;
  static std::string describeShape(std::span<const int64_t> shape);
  // Row-major dense strides of `shape`.
  static std::vector<int64_t> denseStrides(std::span<const int64_t> shape);

  struct Storage;
  struct Layout;

private:
  explicit MultiArray(std::shared_ptr<const Layout> impl) : impl_(std::move(impl)) {}
  std::shared_ptr<const Layout> impl_;
};

template <typename T>
struct ElementTypeOf;
template <> struct ElementTypeOf<float> { static constexpr DataType value = DataType::float32; };
template <> struct ElementTypeOf<uint16_t> { static constexpr DataType value = DataType::float16; };
template <> struct ElementTypeOf<double> { static constexpr DataType value = DataType::float64; };
template <> struct ElementTypeOf<int32_t> { static constexpr DataType value = DataType::int32; };
template <> struct ElementTypeOf<int8_t> { static constexpr DataType value = DataType::int8; };

void throwElementTypeMismatch(DataType expected, DataType actual);

template <typename T>
T* MultiArray::data() const {
  constexpr DataType expected = ElementTypeOf<std::remove_const_t<T>>::value;
  if (dataType() != expected) throwElementTypeMismatch(expected, dataType());
  return static_cast<T*>(dataPointer());
}

}  // namespace platform::ml
