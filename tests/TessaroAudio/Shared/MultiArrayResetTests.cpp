/*
 * resetMultiArray writes one value into every element of float32 and int32 arrays. For int32, 7.9
 * is stored as 7 and 1e12 is clamped to the int32 maximum. Arrays of other element types are left
 * unchanged. Strided views are written element by element, so padding between rows is not touched.
 */
#include "TessaroAudio/Shared/MultiArrayReset.h"

#include <gtest/gtest.h>

#include <vector>

namespace tessaro {
namespace {

using platform::ml::DataType;
using platform::ml::MultiArray;

TEST(MultiArrayResetTest, FillsFloatAndIntegerArrays) {
  const MultiArray state({2, 1, 640}, DataType::float32);
  state.fill(3.5);
  resetMultiArray(state, 0);
  // Shape {2, 1, 640} holds 2 × 1 × 640 = 1280 elements, and all of them must be reset.
  EXPECT_EQ(state.count(), 1280);
  for (double v : state.values()) ASSERT_EQ(v, 0.0);

  const MultiArray ids({4}, DataType::int32);
  resetMultiArray(ids, 7.9);
  EXPECT_EQ(ids.values(), (std::vector<double>{7, 7, 7, 7}));
  resetMultiArray(ids, 1e12);
  // 1e12 is beyond the int32 range and is stored as 2147483647.
  EXPECT_EQ(ids.value(0), 2147483647.0);
}

TEST(MultiArrayResetTest, LeavesOtherElementTypesUnchanged) {
  // float16, float64 and int8 arrays keep the 2 written before the call.
  for (DataType type : {DataType::float16, DataType::float64, DataType::int8}) {
    const MultiArray array({3}, type);
    array.fill(2);
    resetMultiArray(array, 0);
    EXPECT_EQ(array.values(), (std::vector<double>{2, 2, 2})) << platform::ml::dataTypeName(type);
  }
}

TEST(MultiArrayResetTest, StridedArrayIsFilledWithoutTouchingPadding) {
  // A 2 × 2 view with rows 3 elements apart over 6 floats: element 2 and 5 are padding.
  std::vector<float> storage(6, -1.0f);
  const MultiArray view =
      MultiArray::overMemory(storage.data(), storage.size() * sizeof(float), {2, 2}, DataType::float32, {3, 1});
  // With strides {3, 1}, the elements sit at offsets 0, 1, 3 and 4. Only those become 0.25, and
  // offsets 2 and 5 keep -1.
  resetMultiArray(view, 0.25);
  EXPECT_EQ(storage, (std::vector<float>{0.25f, 0.25f, -1.0f, 0.25f, 0.25f, -1.0f}));
}

}  // namespace
}  // namespace tessaro
