#pragma once
// Reusable aligned buffers kept by name, float copies into arrays and views,
// owned by one component (the voice-activity detector, the diarizers).
//
// Thread-safe: every access to the pool holds the pool's lock, including the
// allocation on a miss, so two callers asking for a missing key never create
// two arrays. The arrays it hands out are shared and unguarded: concurrent
// users of one key coordinate themselves.

#include "platform/ml/MultiArray.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace tessaro {

class ANEMemoryOptimizer final {
public:
  static constexpr std::size_t aneAlignment = 64;  // bytes
  static constexpr int64_t aneTileSize = 16;       // elements

  ANEMemoryOptimizer() = default;
  ANEMemoryOptimizer(const ANEMemoryOptimizer&) = delete;
  ANEMemoryOptimizer& operator=(const ANEMemoryOptimizer&) = delete;

  // A zero-filled aligned array (ANEMemoryUtils::createAlignedArray). Any
  // failure throws DiarizerError::memoryAllocationFailed.
  platform::ml::MultiArray createAlignedArray(const std::vector<int64_t>& shape, platform::ml::DataType dataType);

  // The pooled array of `key` when it has this shape and type (the same array
  // for every caller, not cleared); otherwise a new zero-filled one that
  // replaces it in the pool. A failure leaves the pool as it was and throws
  // DiarizerError::memoryAllocationFailed.
  platform::ml::MultiArray getPooledBuffer(const std::string& key, const std::vector<int64_t>& shape,
                                           platform::ml::DataType dataType);
  // Creates a zero-filled array for `key`, replacing any array there.
  void initializePooledBuffer(const std::string& key, const std::vector<int64_t>& shape,
                              platform::ml::DataType dataType);
  void clearBufferPool();

  // Copies min(count − offset, source size) floats into `destination`'s
  // storage from element position `offset` on (storage positions, strides
  // not consulted) and, with `pad`, zeroes the positions after them up to the
  // element count. A destination that is not float32 is left untouched. An
  // offset outside 0…count, or positions beyond the destination's storage,
  // throw DiarizerError::invalidArrayBounds and write nothing.
  void optimizedCopy(std::span<const float> source, const platform::ml::MultiArray& destination, int64_t offset = 0,
                     bool pad = false) const;
  // The same for any other collection of floats, copied value by value.
  template <typename Collection>
  void optimizedCopy(const Collection& source, const platform::ml::MultiArray& destination, int64_t offset = 0,
                     bool pad = false) const {
    std::vector<float> values;
    for (const auto& value : source) values.push_back(static_cast<float>(value));
    optimizedCopy(std::span<const float>(values), destination, offset, pad);
  }

  // A view of `source`'s storage starting `offset` elements in, with the
  // aligned strides of `shape`. Throws DiarizerError::invalidArrayBounds when
  // offset + the view's element count exceeds the source's element count, or
  // when the view's padded rows would reach past the source's storage. The
  // view keeps the storage alive.
  platform::ml::MultiArray createZeroCopyView(const platform::ml::MultiArray& source,
                                              const std::vector<int64_t>& shape, int64_t offset) const;

  std::size_t pooledBufferCount() const;

private:
  std::map<std::string, platform::ml::MultiArray> bufferPool_;
  mutable std::mutex bufferLock_;
};

// Touches the first and the last element of a non-empty array (a warm-up
// read; the values are discarded).
void prefetchToNeuralEngine(const platform::ml::MultiArray& array);

}  // namespace tessaro
