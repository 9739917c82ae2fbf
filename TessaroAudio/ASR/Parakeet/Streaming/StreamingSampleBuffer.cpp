/*
 * Reads from a head index into a vector that only grows at the back, so front() and consume()
 * never shift the unread samples except in one bulk erase.
 */
#include "TessaroAudio/ASR/Parakeet/Streaming/StreamingSampleBuffer.h"

#include <algorithm>

namespace tessaro {

std::vector<float> StreamingSampleBuffer::front(std::size_t count) const {
  const auto begin = storage_.begin() + static_cast<std::ptrdiff_t>(head_);
  return std::vector<float>(begin, begin + static_cast<std::ptrdiff_t>(std::min(count, size())));
}

void StreamingSampleBuffer::consume(std::size_t count) {
  head_ += std::min(count, size());
  // When everything is consumed the storage is simply emptied. Otherwise, with 6 of 10 samples
  // consumed, head 6 is at least 10 / 2, so those 6 are erased and the head returns to 0.
  if (head_ == storage_.size()) {
    clear();
  } else if (head_ >= storage_.size() / 2) {
    storage_.erase(storage_.begin(), storage_.begin() + static_cast<std::ptrdiff_t>(head_));
    head_ = 0;
  }
}

void StreamingSampleBuffer::clear() {
  storage_.clear();
  head_ = 0;
}

}  // namespace tessaro
