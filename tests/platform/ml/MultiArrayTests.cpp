/*
 * Checks the element-type table and the MultiArray container: dense allocation, shape validation,
 * caller-owned memory with padded strides, bounds and type errors, saturating stores, shared
 * ownership, views and copies. Most tests build an array, either allocated from a shape or laid
 * over caller memory with explicit element strides, then read or write it through the accessors.
 * They then inspect the raw buffer to prove which bytes were touched. Failure cases go through
 * codeOf, so each refusal is pinned to one MLError code rather than just to "something threw".
 */
#include "platform/ml/MLError.h"
#include "platform/ml/MultiArray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <vector>

using namespace platform::ml;
using platform::ml::DataType;
using platform::ml::MLError;
using platform::ml::MultiArray;

namespace {

// Returns the code of the MLError the action throws; other exception types are not caught and
// escape to the test framework. If nothing is thrown, a non-fatal failure is recorded and io is
// returned, so a caller expecting io still sees that failure.
MLError::Code codeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const MLError& error) {
    return error.code();
  }
  ADD_FAILURE() << "no MLError thrown";
  return MLError::Code::io;
}

}  // namespace

TEST(DataType, RawValuesAndSizesAreTheRuntimes) {
  struct Case {
    DataType type;
    int32_t raw;
    std::size_t size;
    const char* name;
  };
  // Each case is checked in both directions: from type to raw value, size and name, and from raw
  // value and name back to the type.
  for (const Case& c : std::vector<Case>{{DataType::float16, 65552, 2, "float16"},
                                         {DataType::float32, 65568, 4, "float32"},
                                         {DataType::float64, 65600, 8, "float64"},
                                         {DataType::int32, 131104, 4, "int32"},
                                         {DataType::int8, 131080, 1, "int8"}}) {
    EXPECT_EQ(rawValue(c.type), c.raw) << c.name;
    EXPECT_EQ(elementSize(c.type), c.size) << c.name;
    EXPECT_EQ(dataTypeName(c.type), c.name);
    EXPECT_EQ(dataTypeFromRaw(c.raw), c.type);
    EXPECT_EQ(dataTypeFromName(c.name), c.type);
  }
  // A raw value absent from the table maps to no type rather than to a nearest one.
  EXPECT_FALSE(dataTypeFromRaw(65536).has_value());
}

TEST(MultiArray, NewArraysAreDenseZeroedAndAligned) {
  MultiArray array({2, 3, 4}, DataType::float32);
  // Strides count elements, not bytes, in row-major order: the innermost is 1, the next is 4 (the
  // last extent), the outer is 3 × 4 = 12; count is 2 × 3 × 4 = 24.
  EXPECT_EQ(array.strides(), (std::vector<int64_t>{12, 4, 1}));
  EXPECT_EQ(array.count(), 24);
  EXPECT_TRUE(array.isContiguous());
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(array.dataPointer()) % 64, 0u);
  for (double v : array.values()) EXPECT_EQ(v, 0.0);
  EXPECT_EQ(array.shapeDescription(), "[2, 3, 4]");
}

TEST(MultiArray, RejectsShapesTheRuntimeCannotHold) {
  // A shape with no dimensions and a negative extent are both refused.
  EXPECT_EQ(codeOf([] { MultiArray({}, DataType::float32); }), MLError::Code::invalidArgument);
  EXPECT_EQ(codeOf([] { MultiArray({2, -1}, DataType::float32); }), MLError::Code::invalidArgument);
  // The product of the extents must fit in int64 whichever extent is the large one.
  EXPECT_EQ(codeOf([] { MultiArray({INT64_MAX, 4}, DataType::float32); }), MLError::Code::invalidArgument);
  EXPECT_EQ(codeOf([] { MultiArray({4, INT64_MAX}, DataType::float32); }), MLError::Code::invalidArgument);
  // Here 2 × (INT64_MAX / 2) still fits, and only the third factor, 4, overflows, so the check
  // must run on every partial product.
  EXPECT_EQ(codeOf([] { MultiArray({2, INT64_MAX / 2, 4}, DataType::float32); }), MLError::Code::invalidArgument);
  // A zero extent is allowed and makes the array empty.
  MultiArray empty({3, 0}, DataType::int32);
  EXPECT_EQ(empty.count(), 0);
  EXPECT_TRUE(empty.values().empty());
  // Empty, though its other extents multiply beyond any range.
  float none = 0;
  // A single float of memory is accepted because no element is reachable once one extent is zero.
  MultiArray vast = MultiArray::overMemory(&none, sizeof none, {0, INT64_MAX, 4}, DataType::float32, {4, 4, 1});
  EXPECT_EQ(vast.count(), 0);
}

TEST(MultiArray, PaddedStridesAreRespectedByEveryAccessor) {
  // Rows of 3 values padded to 16: the padding must never be read or written.
  std::vector<float> memory(2 * 16, -7.0f);
  // Strides {16, 1} place row 0 at floats 0–2 and row 1 at floats 16–18; the -7 fill marks every
  // padding slot.
  MultiArray array = MultiArray::overMemory(memory.data(), memory.size() * sizeof(float), {2, 3},
                                            DataType::float32, {16, 1});
  EXPECT_FALSE(array.isContiguous());
  // Values are taken in logical row-major order, so 4, 5, 6 land at floats 16–18, not 3–5.
  array.setFloatValues(std::vector<float>{1, 2, 3, 4, 5, 6});
  EXPECT_EQ(memory[0], 1.0f);
  EXPECT_EQ(memory[2], 3.0f);
  EXPECT_EQ(memory[3], -7.0f);  // padding untouched
  EXPECT_EQ(memory[16], 4.0f);
  EXPECT_EQ(array.value(4), 5.0);  // linear index 4 is row 1, column 1
  EXPECT_EQ(array.value({1, 2}), 6.0);
  // Offset = 1 × 16 + 1 × 1 = 17.
  EXPECT_EQ(array.storageOffset({1, 1}), 17);
  EXPECT_EQ(array.floatValues(), (std::vector<float>{1, 2, 3, 4, 5, 6}));
  array.fill(0.5);
  EXPECT_EQ(memory[18], 0.5f);
  EXPECT_EQ(memory[19], -7.0f);

  // The copy walks both arrays in logical order, so the strided float32 source fills the dense
  // float64 target.
  MultiArray dense({2, 3}, DataType::float64);
  dense.copyFrom(array);
  EXPECT_EQ(dense.values(), (std::vector<double>(6, 0.5)));
}

TEST(MultiArray, IndexesOutsideTheShapeAreErrors) {
  MultiArray array({2, 3}, DataType::int32);
  // Linear index 6 equals count and is out of range, like -1. {0, 3} exceeds the column extent of
  // 3. {1} gives too few indices for a 2-D array; all four are outOfBounds.
  EXPECT_EQ(codeOf([&] { array.value(6); }), MLError::Code::outOfBounds);
  EXPECT_EQ(codeOf([&] { array.value(-1); }), MLError::Code::outOfBounds);
  EXPECT_EQ(codeOf([&] { array.value({0, 3}); }), MLError::Code::outOfBounds);
  EXPECT_EQ(codeOf([&] { array.value({1}); }), MLError::Code::outOfBounds);
  // data<T>() checks T against the stored element type.
  EXPECT_EQ(codeOf([&] { array.data<float>(); }), MLError::Code::typeMismatch);
  EXPECT_NE(array.data<int32_t>(), nullptr);
}

TEST(MultiArray, IntegerStoresSaturate) {
  MultiArray array({4}, DataType::int8);
  // int8 stores clamp to [-128, 127], drop the fraction (1.9 becomes 1) and turn NaN into 0.
  array.setValues(std::vector<double>{300.0, -300.0, 1.9, std::nan("")});
  EXPECT_EQ(array.values(), (std::vector<double>{127, -128, 1, 0}));
}

TEST(MultiArray, CallerMemoryIsFreedOnceByItsDeallocatorWhenTheLastHandleGoes) {
  // Counts how many times the deallocator runs.
  int calls = 0;
  auto* memory = new float[8]();
  {
    MultiArray array = MultiArray::overMemory(memory, 8 * sizeof(float), {2, 4}, DataType::float32, {},
                                              [&](void* p) {
                                                ++calls;
                                                delete[] static_cast<float*>(p);
                                              });
    // A copy is the same array, while a view is a distinct array over the same storage.
    MultiArray copy = array;
    // With the default dense strides {4, 1}, offset 4 is the start of row 1, so this view spans
    // elements {1, 0} to {1, 3}.
    MultiArray view = MultiArray::view(array, 4, {4});
    EXPECT_TRUE(copy.isSameArray(array));
    EXPECT_FALSE(view.isSameArray(array));
    EXPECT_TRUE(view.sharesStorageWith(array));
    view.setValue(0, 9.0);
    EXPECT_EQ(array.value({1, 0}), 9.0);  // the view writes the source's elements
    { MultiArray drop = std::move(array); }
    EXPECT_EQ(calls, 0);  // the copy and the view still use the memory
  }
  // The copy and the view left scope together, and the deallocator ran exactly once.
  EXPECT_EQ(calls, 1);
}

TEST(MultiArray, CallerMemoryTooSmallForTheLayoutIsRefusedAndStaysTheCallers) {
  int calls = 0;
  std::vector<float> memory(40);
  auto deallocator = [&](void*) { ++calls; };
  // 2 rows with a stride of 16 reach 16 + 3 = 19 floats.
  EXPECT_EQ(codeOf([&] {
              // 18 floats are declared, one short of the 19 the layout reaches, so the call is
              // refused even though the vector holds 40.
              MultiArray::overMemory(memory.data(), 18 * sizeof(float), {2, 3}, DataType::float32, {16, 1},
                                     deallocator);
            }),
            MLError::Code::outOfBounds);
  EXPECT_EQ(codeOf([&] {
              // A stride list must have one entry per dimension; a 2-D shape with one stride is an
              // invalid argument, not a bounds error.
              MultiArray::overMemory(memory.data(), memory.size() * sizeof(float), {2, 3}, DataType::float32, {1},
                                     deallocator);
            }),
            MLError::Code::invalidArgument);
  // Refused arrays never call the deallocator, so the memory stays with its owner, here the
  // vector.
  EXPECT_EQ(calls, 0);
  // An exact fit is accepted, and with no deallocator the vector keeps ownership.
  MultiArray fits = MultiArray::overMemory(memory.data(), 19 * sizeof(float), {2, 3}, DataType::float32, {16, 1});
  EXPECT_EQ(fits.count(), 6);
}

TEST(MultiArray, ViewsAreBoundedByTheStorageNotByTheSourceShape) {
  MultiArray source({16}, DataType::float32);  // storage is 64 bytes: exactly 16 floats
  std::vector<double> ramp(16);
  std::iota(ramp.begin(), ramp.end(), 0.0);
  source.setValues(ramp);

  struct Case {
    int64_t offset;
    std::vector<int64_t> shape;
    std::vector<int64_t> strides;
    bool fits;
  };
  // A view fits when offset + Σ (extent − 1) × stride ≤ 15. For example, {12, {4}} reaches 12 + 3
  // = 15 and fits, while {13, {4}} reaches 16 and does not.
  const std::vector<Case> cases{
      {12, {4}, {}, true},
      {13, {4}, {}, false},
      {0, {2, 3}, {8, 1}, true},    // reaches element 10
      {5, {2, 3}, {8, 1}, true},    // reaches element 15, the last one
      {6, {2, 3}, {8, 1}, false},   // the padded second row would reach element 16
      {-1, {1}, {}, false},
      {16, {0}, {}, true},          // an empty view at the very end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    if (c.fits) {
      MultiArray view = MultiArray::view(source, c.offset, c.shape, c.strides);
      if (view.count() > 0) {
        // The ramp stores each element's own index, so the first value read equals the offset.
        EXPECT_EQ(view.value(0), static_cast<double>(c.offset));
      }
    } else {
      EXPECT_EQ(codeOf([&] { MultiArray::view(source, c.offset, c.shape, c.strides); }), MLError::Code::outOfBounds);
    }
  }
  // A view of a view counts from the inner view's first element.
  MultiArray inner = MultiArray::view(source, 8, {8});
  // Offset 2 inside inner is storage element 10; strides {4, 1} then reach 11, 14 and 15.
  MultiArray nested = MultiArray::view(inner, 2, {2, 2}, {4, 1});
  EXPECT_EQ(nested.values(), (std::vector<double>{10, 11, 14, 15}));
  // 8 + 5 + 3 = 16 is past the last storage element.
  EXPECT_EQ(codeOf([&] { MultiArray::view(inner, 5, {4}); }), MLError::Code::outOfBounds);
}

TEST(MultiArray, CopyBetweenOverlappingLayoutsOfOneStorageReadsBeforeWriting) {
  MultiArray storage({8}, DataType::float32);
  storage.setValues(std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7});
  // Transposing in place through two views of the same four elements.
  MultiArray rows = MultiArray::view(storage, 0, {2, 2}, {2, 1});
  MultiArray columns = MultiArray::view(storage, 0, {2, 2}, {1, 2});
  // Writing while reading would store 2 into element 1 before columns reads element 1 for
  // rows[1][0], giving {0, 2, 2, 3} instead of {0, 2, 1, 3}.
  rows.copyFrom(columns);
  EXPECT_EQ(rows.values(), (std::vector<double>{0, 2, 1, 3}));
  // Shapes must match exactly; {4} against {2, 2} is refused although both hold four elements.
  EXPECT_EQ(codeOf([&] { rows.copyFrom(MultiArray({4}, DataType::float32)); }), MLError::Code::invalidArgument);
}

TEST(MultiArray, CopyConvertsBetweenElementTypes) {
  // All three values are exact in float16, 65504 being its largest finite value, so the float32
  // copy must reproduce them exactly.
  MultiArray halves = MultiArray::fromValues({3}, DataType::float16, {0.5, -2.0, 65504.0});
  MultiArray floats({3}, DataType::float32);
  floats.copyFrom(halves);
  EXPECT_EQ(floats.floatValues(), (std::vector<float>{0.5f, -2.0f, 65504.0f}));
  MultiArray ints({3}, DataType::int32);
  // Float to int32 drops the fraction: 0.5 becomes 0.
  ints.copyFrom(floats);
  EXPECT_EQ(ints.values(), (std::vector<double>{0, -2, 65504}));
}
