/*
 * Checks the Supertonic3MultiArray helpers. makeFloat32 and makeInt32 wrap values in a shaped
 * array only when the count equals the product of the shape, and otherwise report a named shape
 * mismatch. extractFloats reads float16, float32, float64 and int32 arrays into floats, following
 * each array's strides so that padding between rows is skipped.
 */
#include "TessaroAudio/TTS/Supertonic3/Supertonic3MultiArray.h"

#include "TessaroAudio/TTS/Supertonic3/Supertonic3Error.h"
#include "platform/ml/Float16.h"
#include "tests/support/ErrorText.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

namespace ml = platform::ml;
using tolvane::test::errorText;

TEST(Supertonic3MultiArrayTest, MakersCheckTheCountAgainstTheShape) {
  const std::vector<float> six{1, 2, 3, 4, 5, 6};
  // The values are stored row-major, so index {0, 1, 0} is offset 0 × 6 + 1 × 3 + 0 = 3, which
  // holds 4.
  const auto array = Supertonic3MultiArray::makeFloat32(six, {1, 2, 3});
  EXPECT_EQ(array.shape(), (std::vector<int64_t>{1, 2, 3}));
  EXPECT_EQ(array.value({0, 1, 0}), 4.0);
  // An empty shape is a scalar with a product of 1, so it takes one value; zero values are refused
  // below.
  EXPECT_EQ(Supertonic3MultiArray::makeFloat32(std::vector<float>{7}, {}).count(), 1);
  EXPECT_EQ(errorText([&] { Supertonic3MultiArray::makeFloat32(std::span(six).first(5), {1, 2, 3}); }),
            "Supertonic3 makeFloat32 tensor shape mismatch: expected 6 (shape [1, 2, 3]), got 5");
  EXPECT_EQ(errorText([&] { Supertonic3MultiArray::makeInt32(std::vector<int32_t>{1, 2, 3}, {1, 2}); }),
            "Supertonic3 makeInt32 tensor shape mismatch: expected 2 (shape [1, 2]), got 3");
  EXPECT_EQ(errorText([&] { Supertonic3MultiArray::makeFloat32(std::vector<float>{}, {}); }),
            "Supertonic3 makeFloat32 tensor shape mismatch: expected 1 (shape []), got 0");
  // Integer arrays keep their int32 type, and extractFloats converts them, sign included.
  const auto ints = Supertonic3MultiArray::makeInt32(std::vector<int32_t>{-3, 9}, {2});
  EXPECT_EQ(ints.dataType(), ml::DataType::int32);
  EXPECT_EQ(Supertonic3MultiArray::extractFloats(ints), (std::vector<float>{-3, 9}));
}

TEST(Supertonic3MultiArrayTest, ExtractReadsEveryTypeThroughItsStrides) {
  // 0.5, -2 and 1024 are exactly representable in float16, so an exact comparison is valid.
  ml::MultiArray halves({3}, ml::DataType::float16);
  halves.setValues(std::vector<double>{0.5, -2, 1024});
  EXPECT_EQ(Supertonic3MultiArray::extractFloats(halves), (std::vector<float>{0.5f, -2.0f, 1024.0f}));
  // A [2, 2] array padded to rows of 3: the padding must never be read.
  std::vector<float> storage{1, 2, 99, 3, 4, 99};
  // Strides {3, 1} are counted in elements: row 1 starts at offset 3, so the 99s at offsets 2 and
  // 5 are never read.
  const auto padded = ml::MultiArray::overMemory(storage.data(), storage.size() * sizeof(float), {2, 2},
                                                 ml::DataType::float32, {3, 1});
  EXPECT_EQ(Supertonic3MultiArray::extractFloats(padded), (std::vector<float>{1, 2, 3, 4}));
  ml::MultiArray doubles({2}, ml::DataType::float64);
  doubles.setValues(std::vector<double>{0.25, 8});
  EXPECT_EQ(Supertonic3MultiArray::extractFloats(doubles), (std::vector<float>{0.25f, 8.0f}));
}

}  // namespace
}  // namespace tessaro
