/*
 * Provides the buffer pool, float copies and views of ANEMemoryOptimizer. The pool is a map from
 * key to array guarded by one mutex; lookup, replacement, clearing and counting all take that
 * mutex. Allocation goes through createAlignedArray, so any std::exception from it becomes a
 * DiarizerError. optimizedCopy and createZeroCopyView check offsets against the destination or
 * source before touching storage, and the view turns the platform's out-of-bounds error into the
 * same invalidArrayBounds error.
 */
#include "TessaroAudio/Shared/ANEMemoryOptimizer.h"

#include "TessaroAudio/Diarizer/Core/DiarizerError.h"
#include "TessaroAudio/Shared/ANEMemoryUtils.h"
#include "platform/ml/MLError.h"

#include <algorithm>
#include <cstring>

namespace tessaro {

using platform::ml::DataType;
using platform::ml::MultiArray;

MultiArray ANEMemoryOptimizer::createAlignedArray(const std::vector<int64_t>& shape, DataType dataType) {
  try {
    return ANEMemoryUtils::createAlignedArray(shape, dataType, true);
  } catch (const std::exception&) {
    // Only failures derived from std::exception are mapped; anything else propagates unchanged.
    throw DiarizerError::memoryAllocationFailed();
  }
}

MultiArray ANEMemoryOptimizer::getPooledBuffer(const std::string& key, const std::vector<int64_t>& shape,
                                               DataType dataType) {
  std::lock_guard lock(bufferLock_);
  auto it = bufferPool_.find(key);
  // A hit needs the same key, shape and data type; a mismatch falls through and replaces the
  // stored array.
  if (it != bufferPool_.end() && it->second.shape() == shape && it->second.dataType() == dataType) return it->second;
  // Allocated while the lock is held; if it throws, insert_or_assign is never reached and the pool
  // keeps its old entry.
  MultiArray array = createAlignedArray(shape, dataType);
  bufferPool_.insert_or_assign(key, array);
  return array;
}

void ANEMemoryOptimizer::initializePooledBuffer(const std::string& key, const std::vector<int64_t>& shape,
                                                DataType dataType) {
  std::lock_guard lock(bufferLock_);
  bufferPool_.insert_or_assign(key, createAlignedArray(shape, dataType));
}

void ANEMemoryOptimizer::clearBufferPool() {
  std::lock_guard lock(bufferLock_);
  bufferPool_.clear();
}

std::size_t ANEMemoryOptimizer::pooledBufferCount() const {
  std::lock_guard lock(bufferLock_);
  return bufferPool_.size();
}

void ANEMemoryOptimizer::optimizedCopy(std::span<const float> source, const MultiArray& destination, int64_t offset,
                                       bool pad) const {
  if (destination.dataType() != DataType::float32) return;
  const int64_t count = destination.count();
  // offset == count is allowed and copies nothing.
  if (offset < 0 || offset > count) throw DiarizerError::invalidArrayBounds();
  // E.g. count 10, offset 4 and 8 source floats give copied = 6 and end = 10; with 3 floats and no
  // pad, end = 7.
  const int64_t copied = std::min(count - offset, static_cast<int64_t>(source.size()));
  const int64_t end = pad ? count : offset + copied;
  // Storage positions: the storage must hold every one written.
  if (static_cast<std::size_t>(end) > destination.bytesAvailable() / sizeof(float)) {
    throw DiarizerError::invalidArrayBounds();
  }
  float* storage = destination.data<float>();
  // memmove keeps the copy defined even when the source lies inside the destination's own storage.
  if (copied > 0) std::memmove(storage + offset, source.data(), static_cast<std::size_t>(copied) * sizeof(float));
  // Zeroes from the end of the copied floats up to count, which happens only when the source ran
  // short.
  if (pad && end > offset + copied) {
    std::memset(storage + offset + copied, 0, static_cast<std::size_t>(end - offset - copied) * sizeof(float));
  }
}

MultiArray ANEMemoryOptimizer::createZeroCopyView(const MultiArray& source, const std::vector<int64_t>& shape,
                                                  int64_t offset) const {
  int64_t viewElements = 1;
  // An empty shape gives a product of 1 element.
  for (int64_t extent : shape) viewElements *= extent;
  const std::vector<int64_t> strides = ANEMemoryUtils::calculateOptimalStrides(shape);
  // This checks the element count only; the reach of padded strides is checked inside view below.
  if (offset < 0 || offset + viewElements > source.count()) throw DiarizerError::invalidArrayBounds();
  try {
    return MultiArray::view(source, offset, shape, strides);
  } catch (const platform::ml::MLError& error) {
    // The padded rows of the view reach further than its element count.
    if (error.code() == platform::ml::MLError::Code::outOfBounds) throw DiarizerError::invalidArrayBounds();
    throw;
  }
}

void prefetchToNeuralEngine(const MultiArray& array) {
  const int64_t count = array.count();
  if (count == 0) return;
  // volatile keeps both reads from being optimized away.
  volatile double sink = array.value(0);
  sink = array.value(count - 1);
  (void)sink;
}

}  // namespace tessaro
