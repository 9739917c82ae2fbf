// The array copies of the Nemotron chunk pipeline on dense, padded and
// float16 arrays: the cache-prepended encoder input, the next mel cache, one
// encoder frame and the first step of the prediction network's output.

#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronChunkArrays.h"

#include <gtest/gtest.h>

using namespace tessaro;
namespace ml = platform::ml;

namespace {

// [1, bins, frames] with element [0, m, t] = scale × m + t, dense or padded
// (frame-major storage with two spare values per frame), float32 or float16.
ml::MultiArray numbered(std::int64_t bins, std::int64_t frames, bool padded, bool half = false,
                        std::int64_t scale = 1000) {
  const auto type = half ? ml::DataType::float16 : ml::DataType::float32;
  ml::MultiArray array = [&] {
    if (!padded) return ml::MultiArray({1, bins, frames}, type);
    ml::MultiArray storage({1, frames + 1, bins + 2}, type);
    return ml::MultiArray::view(storage, 1, {1, bins, frames}, {(frames + 1) * (bins + 2), 1, bins + 2});
  }();
  for (std::int64_t m = 0; m < bins; ++m)
    for (std::int64_t t = 0; t < frames; ++t) array.setValue({0, m, t}, static_cast<double>(scale * m + t));
  return array;
}

TEST(NemotronChunkArraysTest, TheEncoderInputIsTheCacheThenTheChunk) {
  for (bool padded : {false, true}) {
    SCOPED_TRACE(padded ? "padded" : "dense");
    const auto chunk = numbered(3, 7, padded);       // 7 chunk frames: 6 chunk + 1
    const auto cache = numbered(3, 2, padded);       // a cache of 2 frames
    const auto input = NemotronChunkArrays::prependMelCache(chunk, cache, 8, 2);
    ASSERT_EQ(input.shape(), (std::vector<std::int64_t>{1, 3, 8}));
    EXPECT_TRUE(input.isContiguous());
    for (std::int64_t m = 0; m < 3; ++m) {
      for (std::int64_t t = 0; t < 2; ++t) EXPECT_EQ(input.value({0, m, t}), 1000 * m + t);
      // Only total − cache = 6 chunk frames fit: the chunk's last frame is left out.
      for (std::int64_t t = 2; t < 8; ++t) EXPECT_EQ(input.value({0, m, t}), 1000 * m + (t - 2));
    }
    // Without a cache (the stream's first chunk) the cache part is zeros.
    const auto first = NemotronChunkArrays::prependMelCache(chunk, std::nullopt, 8, 2);
    EXPECT_EQ(first.value({0, 2, 0}), 0);
    EXPECT_EQ(first.value({0, 2, 1}), 0);
    EXPECT_EQ(first.value({0, 2, 2}), 2000);
    // A short chunk leaves zeros at the end.
    const auto shortChunk = NemotronChunkArrays::prependMelCache(numbered(3, 3, padded), cache, 8, 2);
    EXPECT_EQ(shortChunk.value({0, 1, 4}), 1002);
    EXPECT_EQ(shortChunk.value({0, 1, 5}), 0);
  }
}

TEST(NemotronChunkArraysTest, TheNextCacheIsTheChunksLastFrames) {
  for (bool padded : {false, true}) {
    SCOPED_TRACE(padded ? "padded" : "dense");
    // A full 1120 ms chunk: 113 mel frames, the last 9 (104…112) are kept.
    const auto cache = NemotronChunkArrays::extractMelCache(numbered(4, 113, padded), 9);
    ASSERT_EQ(cache.shape(), (std::vector<std::int64_t>{1, 4, 9}));
    for (std::int64_t m = 0; m < 4; ++m)
      for (std::int64_t t = 0; t < 9; ++t) EXPECT_EQ(cache.value({0, m, t}), 1000 * m + 104 + t);
    // Fewer frames than the cache: all of them.
    EXPECT_EQ(NemotronChunkArrays::extractMelCache(numbered(4, 3, padded), 9).shape(),
              (std::vector<std::int64_t>{1, 4, 3}));
    EXPECT_EQ(NemotronChunkArrays::extractMelCache(numbered(4, 3, padded), 0).shape(),
              (std::vector<std::int64_t>{1, 4, 0}));
  }
}

TEST(NemotronChunkArraysTest, EncoderFramesAndTheFirstDecoderStepAreReadThroughStrides) {
  for (bool padded : {false, true}) {
    for (bool half : {false, true}) {
      SCOPED_TRACE(std::string(padded ? "padded " : "dense ") + (half ? "float16" : "float32"));
      const auto encoded = numbered(5, 4, padded, half, 10);
      const NemotronChunkArrays::EncoderSteps steps(encoded, 1, 4);
      for (std::int64_t t = 1; t < 4; ++t) {
        const auto step = steps.step(t);
        ASSERT_EQ(step.shape(), (std::vector<std::int64_t>{1, 5, 1}));
        EXPECT_EQ(step.dataType(), ml::DataType::float32);
        for (std::int64_t i = 0; i < 5; ++i) EXPECT_EQ(step.value(i), 10 * i + t);
      }
      // A float32 output is read where it lies; others are converted once.
      EXPECT_EQ(steps.step(2).sharesStorageWith(encoded), !half);

      const auto decoderOut = numbered(5, 3, padded, half, 10);
      const auto first = NemotronChunkArrays::sliceDecoderOutput(decoderOut);
      ASSERT_EQ(first.shape(), (std::vector<std::int64_t>{1, 5, 1}));
      EXPECT_EQ(first.dataType(), ml::DataType::float32);
      for (std::int64_t i = 0; i < 5; ++i) EXPECT_EQ(first.value(i), 10 * i);
    }
  }
}

}  // namespace
