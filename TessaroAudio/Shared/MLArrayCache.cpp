/*
 * Keeps per-key stacks of zeroed arrays, keyed by shape and element type, all under one mutex.
 * getArray pops the most recently returned array or allocates a new one. returnArray zeroes arrays
 * and pushes them up to a per-key limit. prewarm replaces pools with freshly allocated arrays.
 * Because arrays are zeroed on return, callers receive them ready to use.
 */
#include "TessaroAudio/Shared/MLArrayCache.h"

#include "TessaroAudio/Shared/ANEMemoryUtils.h"

#include <algorithm>

namespace tessaro {

using platform::ml::DataType;
using platform::ml::MultiArray;

MultiArray MLArrayCache::getArray(const std::vector<int64_t>& shape, DataType dataType) {
  std::lock_guard lock(mutex_);
  // A key whose stack has been emptied stays in the map and still counts as a key in returnArray.
  auto it = cache_.find(CacheKey{shape, dataType});
  if (it != cache_.end() && !it->second.empty()) {
    MultiArray array = it->second.back();
    it->second.pop_back();
    return array;
  }
  return ANEMemoryUtils::createAlignedArray(shape, dataType, true);
}

void MLArrayCache::returnArray(const MultiArray& array) {
  std::lock_guard lock(mutex_);
  // Example: with 3 keys the limit is 100 / 3 = 33; with no keys it is 100. An array of a new key
  // is judged before its key is added.
  const int keys = std::max<int>(static_cast<int>(cache_.size()), 1);
  const std::size_t limit = static_cast<std::size_t>(maximumPooledArrays / keys);
  CacheKey key{array.shape(), array.dataType()};
  auto it = cache_.find(key);
  if ((it == cache_.end() ? 0 : it->second.size()) >= limit) return;
  array.fill(0.0);
  if (it == cache_.end()) it = cache_.emplace(std::move(key), std::vector<MultiArray>{}).first;
  it->second.push_back(array);
}

void MLArrayCache::prewarm(const std::vector<std::pair<std::vector<int64_t>, DataType>>& shapes) {
  if (shapes.empty()) return;
  // Example: 30 shapes give min(100 / 30, 5) = 3 arrays each; 2 shapes give 5.
  const int perShape = std::min(maximumPooledArrays / static_cast<int>(shapes.size()), prewarmArraysPerShape);
  std::lock_guard lock(mutex_);
  for (const auto& [shape, dataType] : shapes) {
    std::vector<MultiArray> arrays;
    // Arrays are collected in a local vector first, so a failure midway leaves the shape's old
    // pool in place.
    try {
      for (int i = 0; i < perShape; ++i) arrays.push_back(ANEMemoryUtils::createAlignedArray(shape, dataType, true));
    } catch (const std::exception&) {
      continue;  // this shape keeps what it had
    }
    // Replaces any existing pool for the key rather than adding to it.
    cache_[CacheKey{shape, dataType}] = std::move(arrays);
  }
}

std::size_t MLArrayCache::pooledCount(const std::vector<int64_t>& shape, DataType dataType) const {
  std::lock_guard lock(mutex_);
  auto it = cache_.find(CacheKey{shape, dataType});
  return it == cache_.end() ? 0 : it->second.size();
}

std::size_t MLArrayCache::keyCount() const {
  std::lock_guard lock(mutex_);
  return cache_.size();
}

void MLArrayCache::clear() {
  std::lock_guard lock(mutex_);
  cache_.clear();
}

MLArrayCache& sharedMLArrayCache() {
  static MLArrayCache cache;
  return cache;
}

}  // namespace tessaro
