#pragma once
// Fixed-length models of a voice, loaded on first request, one per bucket,
// and kept until cleared. Requests for a loaded bucket never wait behind a
// load; concurrent requests for a missing bucket load it once (the later ones
// wait and find it loaded). Thread-safe.

#include "platform/ml/Model.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace tessaro {

class BucketModelCache {
public:
  using ModelPointer = std::shared_ptr<platform::ml::Model>;

  // The bucket's model, running `load` when none is kept. A failing `load`
  // keeps nothing and its error passes through. A model whose load was
  // overtaken by clear() is returned but not kept.
  ModelPointer get(int bucket, const std::function<ModelPointer()>& load);
  // Ascending.
  std::vector<int> loadedBuckets() const;
  void clear();

private:
  mutable std::mutex mutex_;  // guards models_ and generation_
  std::mutex loadMutex_;      // one bucket load at a time
  std::map<int, ModelPointer> models_;
  uint64_t generation_ = 0;
};

}  // namespace tessaro
