/*
 * MLArrayCache keeps a pool of MultiArrays for each shape and data type. getArray takes a pooled
 * array or makes a new one. returnArray keeps an array only while the pool is below 100 divided by
 * the number of keys. prewarm fills each listed pool with the smaller of five and that limit,
 * replaces any existing pool, and skips shapes that fail. The tests trace these counts step by
 * step.
 */
#include "TessaroAudio/Shared/MLArrayCache.h"

#include <gtest/gtest.h>

#include <vector>

using platform::ml::DataType;
using platform::ml::MultiArray;
using tessaro::MLArrayCache;

// An array filled with ones and then returned comes back from the same pool with every element
// zero. Strides are row-major, {240, 1}.
TEST(MLArrayCache, AReturnedArrayComesBackZeroed) {
  MLArrayCache cache;
  MultiArray array = cache.getArray({1, 240}, DataType::float32);
  EXPECT_EQ(array.strides(), (std::vector<int64_t>{240, 1}));
  array.fill(1);
  cache.returnArray(array);
  MultiArray again = cache.getArray({1, 240}, DataType::float32);
  EXPECT_TRUE(again.isSameArray(array));
  for (double v : again.values()) ASSERT_EQ(v, 0.0);
  EXPECT_FALSE(cache.getArray({1, 240}, DataType::float32).isSameArray(array));  // the pool is empty again
  // A different data type is a different key, so the float32 pool is not used.
  EXPECT_FALSE(cache.getArray({1, 240}, DataType::int32).isSameArray(array));
}

// With 40 keys the limit is 100 / 40 = 2 under integer division.
TEST(MLArrayCache, PerKeyLimitIsAHundredDividedByTheKeys) {
  MLArrayCache cache;
  std::vector<std::pair<std::vector<int64_t>, DataType>> shapes;
  for (int64_t i = 1; i <= 40; ++i) shapes.push_back({{i}, DataType::float32});
  cache.prewarm(shapes);  // 40 pairs: 2 arrays each
  ASSERT_EQ(cache.keyCount(), 40u);
  EXPECT_EQ(cache.pooledCount({7}, DataType::float32), 2u);

  cache.returnArray(MultiArray({7}, DataType::float32));
  // The pool already holds 2, so this array is dropped.
  EXPECT_EQ(cache.pooledCount({7}, DataType::float32), 2u);  // full: dropped
  cache.getArray({7}, DataType::float32);
  cache.returnArray(MultiArray({7}, DataType::float32));
  // Taking one leaves 1 in the pool, so the return brings it back to 2.
  EXPECT_EQ(cache.pooledCount({7}, DataType::float32), 2u);  // held 1: kept
  cache.getArray({7}, DataType::float32);
  cache.getArray({7}, DataType::float32);
  cache.returnArray(MultiArray({7}, DataType::float32));
  // Taking two empties the pool, and the return leaves 1.
  EXPECT_EQ(cache.pooledCount({7}, DataType::float32), 1u);  // held 0: kept

  MLArrayCache empty;
  // With one key the limit is 100, so the 101st return is dropped.
  for (int i = 0; i < 101; ++i) empty.returnArray(MultiArray({3}, DataType::int32));
  EXPECT_EQ(empty.pooledCount({3}, DataType::int32), 100u);  // one key: limit 100
}

// One pair gets min(5, 100) = 5. Thirty pairs get min(5, 100/30) = 3. With 101 pairs, 100/101 = 0,
// so no arrays are made, yet all 101 keys still exist.
TEST(MLArrayCache, PrewarmMakesAtMostFivePerShapeAndSkipsFailures) {
  struct Case {
    int pairs;
    std::size_t perShape;
  };
  for (const Case& c : std::vector<Case>{{1, 5}, {30, 3}, {101, 0}}) {
    MLArrayCache cache;
    std::vector<std::pair<std::vector<int64_t>, DataType>> shapes;
    for (int64_t i = 1; i <= c.pairs; ++i) shapes.push_back({{1, i}, DataType::float32});
    cache.prewarm(shapes);
    EXPECT_EQ(cache.keyCount(), static_cast<std::size_t>(c.pairs));
    EXPECT_EQ(cache.pooledCount({1, 1}, DataType::float32), c.perShape) << c.pairs;
    EXPECT_EQ(cache.pooledCount({1, c.pairs}, DataType::float32), c.perShape) << c.pairs;
  }

  MLArrayCache cache;
  cache.returnArray(MultiArray({2}, DataType::float32));
  // Shape {2, -1} cannot be allocated and is skipped without a key. The existing {2} pool, which
  // held one returned array, is replaced by 5 new ones. With 2 keys the limit is 50, so 5 fits.
  cache.prewarm({{{2, -1}, DataType::float32}, {{2}, DataType::float32}, {{4}, DataType::float16}});
  EXPECT_EQ(cache.pooledCount({2, -1}, DataType::float32), 0u);
  EXPECT_EQ(cache.pooledCount({2}, DataType::float32), 5u);  // the pool was replaced
  EXPECT_EQ(cache.pooledCount({4}, DataType::float16), 5u);
  cache.prewarm({});
  // An empty prewarm leaves the existing keys in place.
  EXPECT_EQ(cache.keyCount(), 2u);
}
