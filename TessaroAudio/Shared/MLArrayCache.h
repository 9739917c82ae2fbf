#pragma once
// Pools of zeroed aligned arrays by shape and element type, so that hot paths
// (the batch recognizer's preprocessor input) do not allocate per inference.
// One operation at a time (callers on other threads wait); sharedMLArrayCache
// is the process-wide instance.

#include "platform/ml/MultiArray.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace tessaro {

class MLArrayCache {
public:
  struct CacheKey {
    std::vector<int64_t> shape;
    platform::ml::DataType dataType;
    auto operator<=>(const CacheKey&) const = default;
  };

  // Every pooled array together; a key's pool is kept below this divided by
  // the number of keys.
  static constexpr int maximumPooledArrays = 100;
  // Arrays made per shape by prewarm.
  static constexpr int prewarmArraysPerShape = 5;

  // The most recently returned array of that shape and type (already zeroed),
  // or a new zero-filled aligned one; allocation errors are passed on.
  platform::ml::MultiArray getArray(const std::vector<int64_t>& shape, platform::ml::DataType dataType);
  // Zeroes `array` and pools it while its key's pool holds fewer than
  // 100 / (number of keys, at least 1) arrays; drops it otherwise.
  void returnArray(const platform::ml::MultiArray& array);
  // With k pairs, replaces each pair's pool with min(100 / k, 5) new zeroed
  // arrays. A pair whose arrays cannot be made keeps its pool; no error.
  void prewarm(const std::vector<std::pair<std::vector<int64_t>, platform::ml::DataType>>& shapes);

  std::size_t pooledCount(const std::vector<int64_t>& shape, platform::ml::DataType dataType) const;
  std::size_t keyCount() const;
  void clear();

private:
  mutable std::mutex mutex_;
  std::map<CacheKey, std::vector<platform::ml::MultiArray>> cache_;
};

// The process-wide cache, created empty on first use.
MLArrayCache& sharedMLArrayCache();

}  // namespace tessaro
