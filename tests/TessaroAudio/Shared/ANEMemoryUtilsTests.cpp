/*
 * Tests ANEMemoryUtils' static helpers: stride calculation that pads the innermost row, allocation
 * of aligned zero-filled arrays, bounds-checked views, float16 conversion and layout-aware copies.
 * rampArray fills an aligned array with 1, 2, 3, ... in logical order, so a misplaced element
 * shows up as a wrong number. aneErrorOf returns the ANEMemoryError kind an action throws. Some
 * rejections surface instead as platform::ml::MLError, which the tests check with EXPECT_THROW.
 */
#include "TessaroAudio/Shared/ANEMemoryUtils.h"

#include "platform/ml/Float16.h"
#include "platform/ml/MLError.h"

#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <vector>

using platform::ml::DataType;
using platform::ml::MultiArray;
using tessaro::ANEMemoryUtils;
using Kind = ANEMemoryUtils::ANEMemoryError::Kind;

namespace {

std::optional<Kind> aneErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const ANEMemoryUtils::ANEMemoryError& error) {
    return error.kind();
  }
  return std::nullopt;
}

// Values are set by logical position, so value(i) reads back i + 1 whatever the strides; later
// tests rely on this, as in source.value(12) being 13.
MultiArray rampArray(const std::vector<int64_t>& shape, DataType type = DataType::float32) {
  MultiArray array = ANEMemoryUtils::createAlignedArray(shape, type, true);
  std::vector<double> values(static_cast<std::size_t>(array.count()));
  std::iota(values.begin(), values.end(), 1.0);
  array.setValues(values);
  return array;
}

}  // namespace

// With more than one dimension, the innermost dimension is rounded up to a multiple of 16, and
// each outer stride is the product of the padded sizes inside it. Trace for [2, 3, 10]: 10 pads to
// 16, giving strides 3 * 16 = 48, 16, 1. A one-dimensional shape keeps stride 1. In [2, 1, 1, 17],
// 17 pads to 32, and the size-1 dimensions leave 32 unchanged.
TEST(ANEMemoryUtils, StridesPadTheInnermostRowToSixteen) {
  struct Case {
    std::vector<int64_t> shape, strides;
  };
  for (const Case& c : std::vector<Case>{{{2, 3, 10}, {48, 16, 1}},
                                         {{4, 32}, {32, 1}},
                                         {{1, 80}, {80, 1}},
                                         {{1, 81}, {96, 1}},
                                         {{10}, {1}},
                                         {{}, {}},
                                         {{2, 1, 1, 17}, {32, 32, 32, 1}}}) {
    EXPECT_EQ(ANEMemoryUtils::calculateOptimalStrides(c.shape), c.strides) << MultiArray::describeShape(c.shape);
  }
}

// The bytes follow the padded layout: [1, 81] float32 pads to 96 elements, so 384 bytes; [1, 3]
// pads to 16, so 64 bytes; [3, 5] float64 is 48 * 8 = 384 bytes. The shape [0, 4] still gets 64
// bytes.
TEST(ANEMemoryUtils, AlignedArraysOwnARoundedAlignedBuffer) {
  struct Case {
    std::vector<int64_t> shape;
    DataType type;
    std::size_t bytes;
  };
  for (const Case& c : std::vector<Case>{{{1, 81}, DataType::float32, 384},
                                         {{1, 3}, DataType::float32, 64},
                                         {{2, 640}, DataType::float16, 2560},
                                         {{3, 5}, DataType::float64, 384},
                                         {{0, 4}, DataType::float32, 64}}) {
    MultiArray array = ANEMemoryUtils::createAlignedArray(c.shape, c.type, true);
    EXPECT_EQ(array.bytesAvailable(), c.bytes) << array.shapeDescription();
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(array.dataPointer()) % 64, 0u);
    EXPECT_EQ(array.strides(), ANEMemoryUtils::calculateOptimalStrides(c.shape));
    for (double v : array.values()) EXPECT_EQ(v, 0.0);
  }
  // An empty shape or a negative dimension throws MLError, whereas a size too large to allocate
  // throws ANEMemoryError with allocationFailed.
  EXPECT_THROW(ANEMemoryUtils::createAlignedArray({}, DataType::float32, true), platform::ml::MLError);
  EXPECT_THROW(ANEMemoryUtils::createAlignedArray({2, -3}, DataType::float32, true), platform::ml::MLError);
  EXPECT_EQ(aneErrorOf([] { ANEMemoryUtils::createAlignedArray({INT64_MAX / 2, 3}, DataType::float32, true); }),
            Kind::allocationFailed);
  EXPECT_EQ(ANEMemoryUtils::getElementSize(DataType::float16), 2u);
  EXPECT_EQ(ANEMemoryUtils::getElementSize(DataType::float64), 8u);
  EXPECT_EQ(ANEMemoryUtils::getElementSize(DataType::int32), 4u);
}

TEST(ANEMemoryUtils, ViewsStayWithinTheSourcesSpan) {
  MultiArray source = rampArray({16});
  // Offset 12 with 4 elements ends exactly at the last index, 15; offset 13 would need index 16.
  MultiArray view = ANEMemoryUtils::createZeroCopyView(source, 12, {4});
  EXPECT_EQ(view.values(), (std::vector<double>{13, 14, 15, 16}));
  view.setValue(0, -1);
  EXPECT_EQ(source.value(12), -1.0);  // shared, not copied
  EXPECT_EQ(aneErrorOf([&] { ANEMemoryUtils::createZeroCopyView(source, 13, {4}); }), Kind::invalidShape);
  // Explicit strides must have one entry per dimension; a single stride for a 2-D shape is
  // refused.
  EXPECT_EQ(aneErrorOf([&] { ANEMemoryUtils::createZeroCopyView(source, 0, {2, 2}, std::vector<int64_t>{2}); }),
            Kind::invalidShape);

  // Aligned strides of a [2, 3] view span 32 elements: too many for a [16] source.
  EXPECT_EQ(aneErrorOf([&] { ANEMemoryUtils::createZeroCopyView(source, 0, {2, 3}); }), Kind::invalidShape);
  // A negative offset passes the span arithmetic but not the runtime's bounds.
  EXPECT_THROW(ANEMemoryUtils::createZeroCopyView(source, -4, {2}, std::vector<int64_t>{1}), platform::ml::MLError);
  // With strides [4, 1] from offset 2, the rows start at indices 2 and 6, reading ramp values 3,
  // 4, 5 and 7, 8, 9.
  MultiArray rows = ANEMemoryUtils::createZeroCopyView(source, 2, {2, 3}, std::vector<int64_t>{4, 1});
  EXPECT_EQ(rows.values(), (std::vector<double>{3, 4, 5, 7, 8, 9}));
}

TEST(ANEMemoryUtils, HalfConversionKeepsEveryValueInItsPlace) {
  // Rows of 20 values: the source rows are padded to 32 and so are the new
  // array's; reading the source as one dense run would shift every row after
  // the first.
  MultiArray source = rampArray({3, 20});
  // Dividing by 7 gives values float16 cannot hold exactly, so the check below compares against
  // the rounded value rather than the original.
  for (int64_t i = 0; i < source.count(); ++i) source.setValue(i, source.value(i) / 7.0);
  MultiArray half = ANEMemoryUtils::convertToFloat16(source);
  EXPECT_EQ(half.dataType(), DataType::float16);
  EXPECT_EQ(half.shape(), source.shape());
  // The result is a new aligned array, so its rows of 20 are padded to 32 as well.
  EXPECT_EQ(half.strides(), (std::vector<int64_t>{32, 1}));
  for (int64_t i = 0; i < source.count(); ++i) {
    // The expected value is the float after a half round trip, so the conversion must match
    // floatToHalf's rounding exactly, not just come close.
    const float expected = platform::ml::halfToFloat(platform::ml::floatToHalf(static_cast<float>(source.value(i))));
    ASSERT_EQ(half.value(i), expected) << i;
  }
  // A dense source with a column stride other than 1 converts the same way.
  std::vector<float> transposed{1, 4, 2, 5, 3, 6};
  // Strides [1, 2] read the buffer column by column: element (r, c) is at r + 2c, so the logical
  // order is 1 through 6.
  MultiArray columns = MultiArray::overMemory(transposed.data(), transposed.size() * sizeof(float), {2, 3},
                                              DataType::float32, {1, 2});
  EXPECT_EQ(ANEMemoryUtils::convertToFloat16(columns).values(), (std::vector<double>{1, 2, 3, 4, 5, 6}));
  // An int32 source is refused with unsupportedDataType.
  EXPECT_EQ(aneErrorOf([] { ANEMemoryUtils::convertToFloat16(MultiArray({2}, DataType::int32)); }),
            Kind::unsupportedDataType);
}

// The aligned destination shares the source layout, while the dense one has strides [15, 5, 1];
// both must end with the same logical values.
TEST(ANEMemoryUtils, StrideAwareCopyMovesElementsBetweenLayouts) {
  MultiArray source = rampArray({2, 3, 5});  // strides [48, 16, 1]
  struct Case {
    const char* what;
    MultiArray destination;
  };
  // The -1 fill exposes any element the copy misses.
  std::vector<float> dense(30, -1.0f);
  const std::vector<Case> cases{
      {"same layout, one block", ANEMemoryUtils::createAlignedArray({2, 3, 5}, DataType::float32, true)},
      {"dense destination, row by row",
       MultiArray::overMemory(dense.data(), dense.size() * sizeof(float), {2, 3, 5}, DataType::float32)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ANEMemoryUtils::strideAwareCopy(source, c.destination);
    EXPECT_EQ(c.destination.values(), source.values());
  }
  // A one-dimensional int32 copy checks that a non-float type copies element for element.
  MultiArray line({7}, DataType::int32);
  MultiArray lineSource = MultiArray::fromValues({7}, DataType::int32, {1, 2, 3, 4, 5, 6, 7});
  ANEMemoryUtils::strideAwareCopy(lineSource, line);
  EXPECT_EQ(line.values(), lineSource.values());
}

// The copy refuses a shape mismatch, a type mismatch, and a column-major array on either side. The
// final checks show the failed calls wrote nothing into the destinations.
TEST(ANEMemoryUtils, StrideAwareCopyRefusesArraysItCannotCopySafely) {
  MultiArray source = rampArray({2, 3});
  MultiArray target = ANEMemoryUtils::createAlignedArray({2, 4}, DataType::float32, true);
  MultiArray other = ANEMemoryUtils::createAlignedArray({2, 3}, DataType::float16, true);
  std::vector<float> memory(6, 0.0f);
  MultiArray columnMajor =
      MultiArray::overMemory(memory.data(), memory.size() * sizeof(float), {2, 3}, DataType::float32, {1, 2});
  EXPECT_EQ(aneErrorOf([&] { ANEMemoryUtils::strideAwareCopy(source, target); }), Kind::invalidShape);
  EXPECT_EQ(aneErrorOf([&] { ANEMemoryUtils::strideAwareCopy(source, other); }), Kind::unsupportedDataType);
  EXPECT_EQ(aneErrorOf([&] { ANEMemoryUtils::strideAwareCopy(source, columnMajor); }), Kind::invalidShape);
  EXPECT_EQ(aneErrorOf([&] { ANEMemoryUtils::strideAwareCopy(columnMajor, source); }), Kind::invalidShape);
  EXPECT_EQ(memory, std::vector<float>(6, 0.0f));
  for (double v : target.values()) EXPECT_EQ(v, 0.0);
}
