#pragma once
// The samples a streaming recognizer has received and not yet consumed. The
// front is consumed one chunk shift at a time; consumed samples are dropped
// in bulk once they make up half the storage, so a long stream appended at
// once costs linear time, not a copy of the rest at every chunk.
//
// Not synchronised: the owner guards it with its state lock.

#include <cstddef>
#include <span>
#include <vector>

namespace tessaro {

class StreamingSampleBuffer {
public:
  std::size_t size() const { return storage_.size() - head_; }
  bool empty() const { return size() == 0; }

  void append(std::span<const float> samples) { storage_.insert(storage_.end(), samples.begin(), samples.end()); }
  void appendZeros(std::size_t count) { storage_.insert(storage_.end(), count, 0.0f); }

  // The first min(count, size()) samples.
  std::vector<float> front(std::size_t count) const;
  // Drops the first min(count, size()) samples.
  void consume(std::size_t count);
  void clear();

private:
  std::vector<float> storage_;
  std::size_t head_ = 0;
};

}  // namespace tessaro
