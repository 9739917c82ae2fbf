// The shared pools under concurrent use. Run under ThreadSanitizer (CTest
// label "tsan").

#include "TessaroAudio/Shared/ANEMemoryOptimizer.h"
#include "TessaroAudio/Shared/MLArrayCache.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using platform::ml::DataType;
using platform::ml::MultiArray;

namespace {
// Number of threads each concurrency test starts at once.
constexpr int kThreads = 8;
}

// Eight threads request the same missing key at the same moment. All must receive the same array,
// so only one is created for that key.
TEST(RuntimeUtilitiesConcurrency, ConcurrentCallersOfAMissingKeyShareOneArray) {
  tessaro::ANEMemoryOptimizer optimizer;
  std::vector<std::optional<MultiArray>> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] { seen[t] = optimizer.getPooledBuffer("state", {1, 128}, DataType::float32); });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 1; t < kThreads; ++t) EXPECT_TRUE(seen[t]->isSameArray(*seen[0]));
}

// Each thread stamps its own value into an array and reads it back. A mismatch would mean another
// thread held the same array at the same time.
TEST(RuntimeUtilitiesConcurrency, TheArrayCacheHandsEachArrayToOneCallerAtATime) {
  tessaro::MLArrayCache cache;
  cache.prewarm({{{1, 256}, DataType::float32}});
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        MultiArray array = cache.getArray({1, 256}, DataType::float32);
        float* values = array.data<float>();
        for (int j = 0; j < 256; ++j) values[j] = static_cast<float>(t + 1);
        for (int j = 0; j < 256; ++j) mismatches[t] += values[j] != static_cast<float>(t + 1);
        cache.returnArray(array);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(mismatches, std::vector<int>(kThreads, 0));
  // With one key the limit is 100, so the pool stays within it after 1600 returns.
  EXPECT_LE(cache.pooledCount({1, 256}, DataType::float32), 100u);
}
