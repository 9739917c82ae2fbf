// Per-frame argmax over logits in either float width and any frame stride.

#include "TessaroAudio/ASR/Shared/LogitsArgmax.h"
#include "platform/ml/Float16.h"

#include <gtest/gtest.h>

using namespace tessaro;
namespace ml = platform::ml;

namespace {

const std::vector<float> logits{
    0.1f, 0.9f, 0.3f, 0.2f,  // frame 0 → 1
    0.5f, 0.5f, 0.1f, 0.5f,  // frame 1: equal maxima → the first, 0
    -3.f, -2.f, -1.f, -4.f,  // frame 2 → 2
};

TEST(LogitsArgmaxTests, FirstLargestIndexOfEveryFrame) {
  const auto array = ml::MultiArray::fromFloats({1, 3, 4}, logits);
  EXPECT_EQ(LogitsArgmax::argmaxPerFrame(array, 3), (std::vector<int64_t>{1, 0, 2}));
  EXPECT_EQ(LogitsArgmax::argmaxPerFrame(array, 2), (std::vector<int64_t>{1, 0}));
  EXPECT_TRUE(LogitsArgmax::argmaxPerFrame(array, 0).empty());
  // More frames than the array holds are limited to it.
  EXPECT_EQ(LogitsArgmax::argmaxPerFrame(array, 9).size(), 3u);
}

TEST(LogitsArgmaxTests, HalfPrecisionLogitsAreConvertedOnce) {
  ml::MultiArray array({1, 3, 4}, ml::DataType::float16);
  array.setFloatValues(logits);
  EXPECT_EQ(LogitsArgmax::argmaxPerFrame(array, 3), (std::vector<int64_t>{1, 0, 2}));
}

TEST(LogitsArgmaxTests, FrameStrideSkipsRowPadding) {
  // Rows of 6 floats of which the first 4 are the vocabulary.
  std::vector<float> padded(18, 100.0f);
  for (int frame = 0; frame < 3; ++frame)
    for (int v = 0; v < 4; ++v) padded[frame * 6 + v] = logits[frame * 4 + v];
  auto storage = std::make_shared<std::vector<float>>(padded);
  const auto array = ml::MultiArray::overMemory(storage->data(), storage->size() * sizeof(float), {1, 3, 4},
                                                ml::DataType::float32, {18, 6, 1}, [storage](void*) {});
  EXPECT_EQ(LogitsArgmax::argmaxPerFrame(array, 3), (std::vector<int64_t>{1, 0, 2}));
}

}  // namespace
