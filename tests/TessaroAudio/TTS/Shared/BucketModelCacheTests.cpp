/*
 * Tests BucketModelCache, which loads one model per bucket number through a caller-supplied
 * loader. A load runs once per bucket and concurrent requests for a bucket share it. Loaded
 * buckets answer while another bucket is loading, a failed load stores nothing, clear forces
 * reloads, and a load that finishes after clear is returned without being kept.
 */
#include "TessaroAudio/TTS/Shared/BucketModelCache.h"

#include "platform/ml/ScriptedModels.h"
#include "tests/support/ErrorText.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <stdexcept>
#include <thread>

namespace tessaro {
namespace {

namespace ml = platform::ml;

// The script is registered before each test and removed after it. model() builds a fresh model on
// each call, so pointer equality shows that the cache reused a model.
class BucketModelCacheTest : public testing::Test {
protected:
  void SetUp() override { ml::ScriptedModels::registerScript(kScript, {}); }
  void TearDown() override { ml::ScriptedModels::unregisterScript(kScript); }
  static BucketModelCache::ModelPointer model() { return ml::ScriptedModels::makeModel(kScript); }
  static constexpr const char* kScript = "bucket-cache-model";
};

TEST_F(BucketModelCacheTest, LoadsABucketOnceAndKeepsNothingOnFailure) {
  BucketModelCache cache;
  // The loader's exception reaches the caller with its message, and no bucket is recorded.
  EXPECT_EQ(tolvane::test::errorText([&] { cache.get(128, []() -> BucketModelCache::ModelPointer {
              throw std::runtime_error("refused");
            }); }),
            "refused");
  EXPECT_TRUE(cache.loadedBuckets().empty());
  int loads = 0;
  const auto first = cache.get(128, [&] { ++loads; return model(); });
  const auto second = cache.get(128, [&] { ++loads; return model(); });
  EXPECT_EQ(first, second);
  EXPECT_EQ(loads, 1);
  cache.clear();
  EXPECT_NE(cache.get(128, [&] { ++loads; return model(); }), first);
  EXPECT_EQ(loads, 2);
}

// The latches order the steps: the first thread enters the slow load, bucket 64 is read, the
// second thread starts, and then the load is released. Whether the second get waits on the load or
// finds the stored model, only one load may run.
TEST_F(BucketModelCacheTest, ConcurrentRequestsShareOneLoadAndLoadedBucketsNeverWait) {
  BucketModelCache cache;
  const auto kept = cache.get(64, [] { return model(); });
  std::latch loading(1), secondAsked(1), release(1);
  std::atomic<int> loads = 0;
  const auto slowLoad = [&] {
    ++loads;
    loading.count_down();
    release.wait();
    return model();
  };
  BucketModelCache::ModelPointer a, b;
  std::thread first([&] { a = cache.get(256, slowLoad); });
  loading.wait();
  // While bucket 256 loads, a loaded bucket answers at once.
  EXPECT_EQ(cache.get(64, [] { return model(); }), kept);
  std::thread second([&] {
    secondAsked.count_down();
    b = cache.get(256, slowLoad);
  });
  secondAsked.wait();
  release.count_down();
  first.join();
  second.join();
  EXPECT_EQ(a, b);
  EXPECT_EQ(loads.load(), 1);
  EXPECT_EQ(cache.loadedBuckets(), (std::vector<int>{64, 256}));
}

// The load is held open while clear runs. The finished model still goes back to its caller, but
// the cache lists no bucket afterwards.
TEST_F(BucketModelCacheTest, AModelLoadedAcrossAClearIsReturnedButNotKept) {
  BucketModelCache cache;
  std::latch loading(1), release(1);
  BucketModelCache::ModelPointer returned;
  std::thread loader([&] {
    returned = cache.get(512, [&] {
      loading.count_down();
      release.wait();
      return model();
    });
  });
  loading.wait();
  cache.clear();
  release.count_down();
  loader.join();
  EXPECT_NE(returned, nullptr);
  EXPECT_TRUE(cache.loadedBuckets().empty());
}

}  // namespace
}  // namespace tessaro
