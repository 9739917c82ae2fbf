// The multilingual chunk pipeline's array copies: the mel cache in front of a
// chunk (first chunk, short chunk, chunk cut to the input), read through
// padded strides; one encoder or projected frame through strides and from
// float16; step buffers whose width disagrees with the model's output refused.

#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronMultilingualChunkBuffers.h"

#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "tests/support/ErrorText.h"

#include <gtest/gtest.h>

using namespace tessaro;
using namespace tessaro::NemotronMultilingualChunkBuffers;
namespace ml = platform::ml;
using tolvane::test::errorText;

namespace {

// A [1, bins, frames] float32 mel array holding 1000·bin + frame + 1, laid out
// with padding: frames innermost with 3 spare slots, bins with 2 spare rows.
ml::MultiArray paddedMel(std::int64_t bins, std::int64_t frames) {
  // Frames are innermost with stride 1, but each bin row is frames + 3 long, so 3 slots after
  // every row are never written. A copy that assumed dense rows would read those slots instead of
  // the next bin.
  const std::int64_t frameStride = 1;
  const std::int64_t binStride = frames + 3;
  // The storage holds bins + 2 rows, and the view never covers the last two.
  ml::MultiArray storage({(bins + 2) * binStride}, ml::DataType::float32);
  // The outer stride spans the whole storage; with one batch entry it is never stepped.
  auto mel = ml::MultiArray::view(storage, 0, {1, bins, frames}, {(bins + 2) * binStride, binStride, frameStride});
  for (std::int64_t b = 0; b < bins; ++b)
    for (std::int64_t t = 0; t < frames; ++t) mel.setValue({0, b, t}, 1000.0 * b + t + 1);
  return mel;
}

// Uses the same formula as the filler, so an expected value names its bin and frame: markOf(5,
// 103) is 5104.
double markOf(std::int64_t bin, std::int64_t frame) { return 1000.0 * bin + frame + 1; }

// With no cache, the 121-frame input begins with 9 zero frames. Chunk frames 0 to 111 then fill
// input frames 9 to 120, so the chunk's 113th frame does not fit. Bins 0, 77 and 127 cover the
// first, a middle and the last bin.
TEST(NemotronMultilingualChunkBuffersTest, TheFirstChunkHasZerosWhereTheCacheWouldBe) {
  const auto chunk = paddedMel(128, 113);
  const auto input = prependMelCachePure(std::nullopt, chunk, 121, 128, 9);
  ASSERT_EQ(input.shape(), (std::vector<std::int64_t>{1, 128, 121}));
  for (std::int64_t b : {0, 77, 127}) {
    for (std::int64_t t = 0; t < 9; ++t) EXPECT_EQ(input.value({0, b, t}), 0.0);
    for (std::int64_t t = 9; t < 121; ++t) ASSERT_EQ(input.value({0, b, t}), markOf(b, t - 9)) << b << " " << t;
  }
}

// The cache is the last 9 frames of a 112-frame chunk, frames 103 to 111, in their order.
TEST(NemotronMultilingualChunkBuffersTest, TheCacheHoldsTheChunksLastFramesAndLeadsTheNextInput) {
  const auto chunk = paddedMel(128, 112);
  const auto cache = extractMelCachePure(chunk, 128, 9);
  ASSERT_EQ(cache.shape(), (std::vector<std::int64_t>{1, 128, 9}));
  for (std::int64_t t = 0; t < 9; ++t) EXPECT_EQ(cache.value({0, 5, t}), markOf(5, 103 + t));

  // A 5-frame chunk leaves a 5-frame cache; the next input has zeros in frames 5 to 8.
  const auto shortCache = extractMelCachePure(paddedMel(128, 5), 128, 9);
  ASSERT_EQ(shortCache.shape(), (std::vector<std::int64_t>{1, 128, 5}));
  // In the next input the 5 cached frames sit at 0 to 4 and frames 5 to 8 stay zero, because the
  // cache is shorter than 9. The 3 chunk frames sit at 9 to 11 and everything after them is zero.
  const auto next = prependMelCachePure(shortCache, paddedMel(128, 3), 121, 128, 9);
  for (std::int64_t t = 0; t < 5; ++t) EXPECT_EQ(next.value({0, 2, t}), markOf(2, t));
  for (std::int64_t t = 5; t < 9; ++t) EXPECT_EQ(next.value({0, 2, t}), 0.0);
  for (std::int64_t t = 9; t < 12; ++t) EXPECT_EQ(next.value({0, 2, t}), markOf(2, t - 9));
  for (std::int64_t t = 12; t < 121; ++t) EXPECT_EQ(next.value({0, 2, t}), 0.0);
}

// Only the first 128 of the 130 bins are copied. The cache holds chunk frames 191 to 199, so input
// frame 0 is chunk frame 191. Input frame 120 is chunk frame 111, so of the 200 chunk frames only
// 0 to 111 follow the cache.
TEST(NemotronMultilingualChunkBuffersTest, AChunkLongerThanTheInputIsCutAndExtraBinsIgnored) {
  const auto chunk = paddedMel(130, 200);
  const auto input = prependMelCachePure(extractMelCachePure(chunk, 128, 9), chunk, 121, 128, 9);
  ASSERT_EQ(input.shape(), (std::vector<std::int64_t>{1, 128, 121}));
  EXPECT_EQ(input.value({0, 127, 0}), markOf(127, 191));
  EXPECT_EQ(input.value({0, 127, 120}), markOf(127, 111));
}

// An encoder output [1, D, T] of float32 or float16, dense or with T outermost
// and padded, holding 10·channel + frame.
ml::MultiArray encoderOutput(std::int64_t width, std::int64_t frames, bool strided, ml::DataType type) {
  // In the strided form, frames are outermost with stride width + 5 and channels have stride 1. A
  // channel's frames are therefore not adjacent, and 5 slots after each frame's channels go
  // unused.
  ml::MultiArray output = strided ? ml::MultiArray::view(ml::MultiArray({frames * (width + 5)}, type), 0,
                                                         {1, width, frames}, {frames * (width + 5), 1, width + 5})
                                  : ml::MultiArray({1, width, frames}, type);
  for (std::int64_t d = 0; d < width; ++d)
    for (std::int64_t t = 0; t < frames; ++t) output.setValue({0, d, t}, 10.0 * d + t);
  return output;
}

TEST(NemotronMultilingualChunkBuffersTest, AnEncoderFrameIsCopiedAtTheFirstAndLastIndexThroughStrides) {
  // Four layouts (dense and strided, float32 and float16) are each read at the first frame 0 and
  // the last frame 13.
  for (const bool strided : {false, true})
    for (const auto type : {ml::DataType::float32, ml::DataType::float16}) {
      SCOPED_TRACE(std::to_string(strided) + " " + std::to_string(static_cast<int>(type)));
      // float16 holds the integers up to 2048 exactly.
      const auto encoded = encoderOutput(type == ml::DataType::float16 ? 128 : 1024, 14, strided, type);
      const std::int64_t width = encoded.shape()[1];
      // The buffer is float32 whatever the encoder's type, so fillEncoderStep converts as it
      // copies.
      ml::MultiArray buffer({1, width, 1}, ml::DataType::float32);
      for (const std::int64_t t : {std::int64_t{0}, std::int64_t{13}}) {
        fillEncoderStep(buffer, encoded, t);
        const auto extracted = extractEncoderStep(encoded, t);
        ASSERT_EQ(extracted.shape(), (std::vector<std::int64_t>{1, width, 1}));
        for (std::int64_t d = 0; d < width; ++d) {
          ASSERT_EQ(buffer.value(d), 10.0 * d + t);
          ASSERT_EQ(extracted.value(d), 10.0 * d + t);
        }
      }
    }
}

// The projected output is [1, T, 640] with the frame in the middle axis, the reverse of the
// encoder's [1, D, T]. Its rows are padded to 700 slots, and the largest value, 639 + 13 = 652, is
// exact in float16.
TEST(NemotronMultilingualChunkBuffersTest, AProjectedRowIsCopiedFromFloat16AndPaddedLayouts) {
  ml::MultiArray storage({14 * 700}, ml::DataType::float16);
  const auto projected = ml::MultiArray::view(storage, 0, {1, 14, 640}, {14 * 700, 700, 1});
  for (std::int64_t t = 0; t < 14; ++t)
    for (std::int64_t i = 0; i < 640; ++i) projected.setValue({0, t, i}, static_cast<double>(i + t));
  ml::MultiArray buffer({1, 1, 640}, ml::DataType::float32);
  fillEncoderProjStep(buffer, projected, 13);
  const auto extracted = extractEncoderProjStep(projected, 13);
  for (std::int64_t i = 0; i < 640; ++i) {
    ASSERT_EQ(buffer.value(i), static_cast<double>(i + 13));
    ASSERT_EQ(extracted.value(i), static_cast<double>(i + 13));
  }
}

// A 512-wide buffer cannot take 1024 channels, and frame 14 is one past the last of 14 frames.
// Each message gives the output's shape, the frame and the buffer's shape. A two-dimensional
// output is refused by extractEncoderStep as well.
TEST(NemotronMultilingualChunkBuffersTest, AWidthOrFrameTheBufferCannotTakeFailsTheChunkNamingBothShapes) {
  const auto encoded = encoderOutput(1024, 14, false, ml::DataType::float32);
  ml::MultiArray narrow({1, 512, 1}, ml::DataType::float32);
  EXPECT_EQ(errorText([&] { fillEncoderStep(narrow, encoded, 0); }),
            "ASR processing failed: Encoder output [1, 1024, 14] at frame 0 does not fit the step buffer [1, 512, 1]");
  ml::MultiArray buffer({1, 1024, 1}, ml::DataType::float32);
  EXPECT_EQ(errorText([&] { fillEncoderStep(buffer, encoded, 14); }),
            "ASR processing failed: Encoder output [1, 1024, 14] at frame 14 does not fit the step buffer [1, 1024, 1]");
  EXPECT_THROW(extractEncoderStep(ml::MultiArray({1024, 14}, ml::DataType::float32), 0), ASRError);

  const ml::MultiArray projected({1, 14, 512}, ml::DataType::float32);
  ml::MultiArray row({1, 1, 640}, ml::DataType::float32);
  EXPECT_EQ(errorText([&] { fillEncoderProjStep(row, projected, 3); }),
            "ASR processing failed: Projected encoder output [1, 14, 512] at frame 3 does not fit the step buffer "
            "[1, 1, 640]");
  // The row still holds 0 after the refusal, so the shape check comes before any value is copied.
  EXPECT_EQ(row.value(0), 0.0);
}

}  // namespace
