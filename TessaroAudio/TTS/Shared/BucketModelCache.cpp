/*
 * Looks up the map under mutex_ and, on a miss, takes loadMutex_ and looks again, so one caller
 * loads while later callers for that bucket wait and then find it. load runs outside mutex_, so
 * buckets already loaded stay readable during a load.
 */
#include "TessaroAudio/TTS/Shared/BucketModelCache.h"

namespace tessaro {

BucketModelCache::ModelPointer BucketModelCache::get(int bucket, const std::function<ModelPointer()>& load) {
  {
    std::lock_guard lock(mutex_);
    if (const auto found = models_.find(bucket); found != models_.end()) return found->second;
  }
  std::lock_guard loading(loadMutex_);
  uint64_t generation = 0;
  {
    std::lock_guard lock(mutex_);
    if (const auto found = models_.find(bucket); found != models_.end()) return found->second;
    // Recorded before loading and compared afterwards; a clear() in between bumps generation_.
    generation = generation_;
  }
  ModelPointer model = load();
  std::lock_guard lock(mutex_);
  if (generation == generation_) models_[bucket] = model;
  return model;
}

std::vector<int> BucketModelCache::loadedBuckets() const {
  std::lock_guard lock(mutex_);
  std::vector<int> buckets;
  for (const auto& entry : models_) buckets.push_back(entry.first);
  return buckets;
}

void BucketModelCache::clear() {
  std::lock_guard lock(mutex_);
  models_.clear();
  ++generation_;
}

}  // namespace tessaro
