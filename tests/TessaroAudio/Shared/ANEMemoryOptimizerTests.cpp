/*
 * Exercises ANEMemoryOptimizer's keyed buffer pool, its offset copies into arrays and its
 * bounds-checked zero-copy views, plus the feature provider that renames and batches arrays.
 * Failures are read through diarizerErrorOf, which returns the kind of a thrown DiarizerError, or
 * nullopt when nothing is thrown. Any other exception escapes and fails the test. The pool test
 * depends on call order, because each getPooledBuffer call either reuses or replaces what the
 * previous call left under the same key.
 */
#include "TessaroAudio/Shared/ANEMemoryOptimizer.h"
#include "TessaroAudio/Shared/ZeroCopyDiarizerFeatureProvider.h"

#include "TessaroAudio/Diarizer/Core/DiarizerError.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <vector>

using platform::ml::DataType;
using platform::ml::FeatureValue;
using platform::ml::MultiArray;
using tessaro::ANEMemoryOptimizer;
using tessaro::DiarizerError;

namespace {

// Turns an expected throw into a value EXPECT_EQ can compare; an action that throws nothing yields
// nullopt, which fails the comparison.
std::optional<DiarizerError::Kind> diarizerErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const DiarizerError& error) {
    return error.kind();
  }
  return std::nullopt;
}

}  // namespace

// A key holds one buffer. The same shape and type return that buffer with its contents kept. A
// different shape or data type replaces it, so the count ends at one.
TEST(ANEMemoryOptimizer, PooledBuffersAreSharedByKeyAndReplacedOnAnotherShape) {
  ANEMemoryOptimizer optimizer;
  MultiArray first = optimizer.getPooledBuffer("audio", {1, 4160}, DataType::float32);
  first.setValue(0, 5);
  MultiArray again = optimizer.getPooledBuffer("audio", {1, 4160}, DataType::float32);
  EXPECT_TRUE(again.isSameArray(first));
  EXPECT_EQ(again.value(0), 5.0);  // not cleared
  MultiArray reshaped = optimizer.getPooledBuffer("audio", {1, 128}, DataType::float32);
  EXPECT_FALSE(reshaped.isSameArray(first));
  MultiArray retyped = optimizer.getPooledBuffer("audio", {1, 128}, DataType::float16);
  EXPECT_FALSE(retyped.isSameArray(reshaped));
  EXPECT_EQ(reshaped.strides(), (std::vector<int64_t>{128, 1}));

  // Initializing replaces the entry even when shape and type already match, so the next get
  // returns a different array.
  optimizer.initializePooledBuffer("audio", {1, 128}, DataType::float16);
  EXPECT_FALSE(optimizer.getPooledBuffer("audio", {1, 128}, DataType::float16).isSameArray(retyped));
  EXPECT_EQ(optimizer.pooledBufferCount(), 1u);
  // A failed creation leaves the pool as it was.
  MultiArray kept = optimizer.getPooledBuffer("audio", {1, 128}, DataType::float16);
  // A negative dimension makes creation throw memoryAllocationFailed, and the following check
  // shows the existing entry was neither removed nor replaced.
  EXPECT_EQ(diarizerErrorOf([&] { optimizer.getPooledBuffer("audio", {-1}, DataType::float16); }),
            DiarizerError::Kind::memoryAllocationFailed);
  EXPECT_TRUE(optimizer.getPooledBuffer("audio", {1, 128}, DataType::float16).isSameArray(kept));
  optimizer.clearBufferPool();
  EXPECT_EQ(optimizer.pooledBufferCount(), 0u);
}

// optimizedCopy writes the source starting at an element offset and copies only as many values as
// fit. With the flag set, it zeroes the elements after the copied run; elements before the offset
// keep their values. Trace: offset 4 in 16 elements puts the ten values at 4..13 and zeroes 14 and
// 15.
TEST(ANEMemoryOptimizer, OptimizedCopyHonoursTheOffsetAndPads) {
  ANEMemoryOptimizer optimizer;
  MultiArray destination = optimizer.createAlignedArray({16}, DataType::float32);
  destination.fill(9);
  std::vector<float> source{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  optimizer.optimizedCopy(source, destination, 4, true);
  EXPECT_EQ(destination.values(), (std::vector<double>{9, 9, 9, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0}));

  // Any other collection goes value by value, to the same places.
  destination.fill(9);
  // Offset 14 leaves room for two of the three values; padding is off, so no other element
  // changes.
  optimizer.optimizedCopy(std::deque<float>{1, 2, 3}, destination, 14, false);
  EXPECT_EQ(destination.value(13), 9.0);
  EXPECT_EQ(destination.value(14), 1.0);
  EXPECT_EQ(destination.value(15), 2.0);  // only as many as fit

  MultiArray integers = MultiArray::fromValues({4}, DataType::int32, {7, 7, 7, 7});
  // A float copy into an int32 destination leaves it unchanged, even with padding requested.
  optimizer.optimizedCopy(source, integers, 0, true);
  EXPECT_EQ(integers.values(), (std::vector<double>{7, 7, 7, 7}));

  // An offset equal to the count is accepted as an empty copy, while 17 or a negative offset
  // throws invalidArrayBounds.
  optimizer.optimizedCopy(source, destination, 16, true);  // at the end: nothing to do
  EXPECT_EQ(diarizerErrorOf([&] { optimizer.optimizedCopy(source, destination, 17, false); }),
            DiarizerError::Kind::invalidArrayBounds);
  EXPECT_EQ(diarizerErrorOf([&] { optimizer.optimizedCopy(source, destination, -1, false); }),
            DiarizerError::Kind::invalidArrayBounds);
}

// A view reads its shape's elements from an offset into the source. The bounds check covers both
// the element count and, for multi-row shapes, the reach of rows laid out 16 elements apart.
TEST(ANEMemoryOptimizer, ViewsAreCheckedAgainstCountAndPaddedReach) {
  ANEMemoryOptimizer optimizer;
  std::vector<float> memory(20);
  for (int i = 0; i < 20; ++i) memory[i] = static_cast<float>(i);
  MultiArray source = MultiArray::overMemory(memory.data(), memory.size() * sizeof(float), {20}, DataType::float32);

  EXPECT_EQ(optimizer.createZeroCopyView(source, {4}, 16).values(), (std::vector<double>{16, 17, 18, 19}));
  EXPECT_EQ(diarizerErrorOf([&] { optimizer.createZeroCopyView(source, {4}, 17); }),
            DiarizerError::Kind::invalidArrayBounds);
  // [2, 3] has 6 elements but its aligned rows reach 16 + 3 = 19 elements.
  MultiArray padded = optimizer.createZeroCopyView(source, {2, 3}, 1);
  // Row one starts at offset 1 and row two 16 elements later at 17, which is why the values jump
  // from 3 to 17.
  EXPECT_EQ(padded.values(), (std::vector<double>{1, 2, 3, 17, 18, 19}));
  // Offset 2 would need element 2 + 16 + 2 = 20, past the last index, 19.
  EXPECT_EQ(diarizerErrorOf([&] { optimizer.createZeroCopyView(source, {2, 3}, 2); }),
            DiarizerError::Kind::invalidArrayBounds);
  EXPECT_EQ(diarizerErrorOf([&] { optimizer.createZeroCopyView(source, {2}, -1); }),
            DiarizerError::Kind::invalidArrayBounds);

  // Prefetch is only checked not to throw, for a filled array and for an empty one.
  tessaro::prefetchToNeuralEngine(source);
  tessaro::prefetchToNeuralEngine(MultiArray({0}, DataType::float32));
}

// chain moves a named output to a new name, keeps the same array, adds the extra features and
// drops the old name; a missing output name gives nullopt. batchProvider pairs waveforms and masks
// by index: 3 waveforms and 2 masks give a batch of 2.
TEST(ZeroCopyDiarizerFeatureProvider, ChainsOutputsAndPairsBatches) {
  MultiArray segments({1, 4}, DataType::float32);
  tessaro::ZeroCopyDiarizerFeatureProvider output({{"segments", segments}});
  auto chained = tessaro::ZeroCopyDiarizerFeatureProvider::chain(output, "segments", "input",
                                                                 {{"mask", MultiArray({1}, DataType::float32)}});
  ASSERT_TRUE(chained.has_value());
  EXPECT_EQ(chained->featureNames(), (std::set<std::string>{"input", "mask"}));
  EXPECT_TRUE(chained->featureValue("input")->multiArray()->isSameArray(segments));
  EXPECT_FALSE(chained->featureValue("segments").has_value());
  EXPECT_FALSE(tessaro::ZeroCopyDiarizerFeatureProvider::chain(output, "embedding", "input", {}).has_value());

  std::vector<MultiArray> waveforms(3, MultiArray({1, 8}, DataType::float32));
  std::vector<MultiArray> masks(2, MultiArray({1, 2}, DataType::float32));
  auto batch = tessaro::ZeroCopyDiarizerFeatureProvider::batchProvider(waveforms, masks);
  ASSERT_EQ(batch.count(), 2);
  EXPECT_EQ(batch.features(1).featureNames(), (std::set<std::string>{"mask", "waveform"}));
  EXPECT_TRUE(batch.features(1).featureValue("mask")->multiArray()->isSameArray(masks[1]));
}
