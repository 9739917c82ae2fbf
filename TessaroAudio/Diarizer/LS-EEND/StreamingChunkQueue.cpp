/*
 * Implements the chunk queue over one growing vector and a `head` offset. Appends go to the end,
 * and a pop hands out a span into the vector and only moves `head`. The consumed prefix is erased
 * only when an append would go past the reserved capacity. Since compaction and growth both move
 * the data, a span from a pop must be used before the next append. The constructor and reset()
 * both seed the buffer with left-context zeros, so the first chunk has context before its first
 * frame.
 */
#include "TessaroAudio/Diarizer/LS-EEND/StreamingChunkQueue.h"

#include <algorithm>

namespace tessaro {

StreamingChunkQueue::StreamingChunkQueue(int64_t chunkLength, int64_t leftContextLength, int64_t rightContextLength,
                                         int64_t stride_)
    : stride(stride_),
      contextFloats((leftContextLength + rightContextLength) * stride_),
      chunkFloats(chunkLength * stride_),
      paddedChunkFloats(chunkLength * stride_ + (leftContextLength + rightContextLength) * stride_),
      leftContextFloats(leftContextLength * stride_) {
  // Reserving two padded chunks lets makeRoom compare against a capacity that stays put while
  // appends are small, so the consumed prefix is dropped before the vector has to grow.
  buffer.reserve(static_cast<std::size_t>(2 * std::max<int64_t>(paddedChunkFloats, 0)));
  buffer.assign(static_cast<std::size_t>(std::max<int64_t>(leftContextFloats, 0)), 0.0f);
}

int64_t StreamingChunkQueue::readyChunks() const {
  if (chunkFloats <= 0) return 0;
  // Example: chunk 4, left 1, right 1, stride 2 gives contextFloats 4, chunkFloats 8, padded 12;
  // with 20 floats unread, (20 - 4) / 8 = 2 chunks, covering floats 0..12 and 8..20.
  return std::max<int64_t>(0, (unreadFloats() - contextFloats) / chunkFloats);
}

void StreamingChunkQueue::makeRoom(int64_t count) {
  // Compaction needs both conditions: if nothing is consumed yet, the vector simply grows instead.
  if (static_cast<std::size_t>(count) + buffer.size() > buffer.capacity() && head > 0) {
    buffer.erase(buffer.begin(), buffer.begin() + head);
    head = 0;
  }
}

void StreamingChunkQueue::append(std::span<const float> values) {
  makeRoom(static_cast<int64_t>(values.size()));
  buffer.insert(buffer.end(), values.begin(), values.end());
}

void StreamingChunkQueue::append(float value, int64_t count) {
  if (count <= 0) return;
  makeRoom(count);
  buffer.insert(buffer.end(), static_cast<std::size_t>(count), value);
}

std::optional<std::span<const float>> StreamingChunkQueue::popNextChunk() {
  if (!hasChunk()) return std::nullopt;
  const std::span<const float> chunk(buffer.data() + head, static_cast<std::size_t>(paddedChunkFloats));
  // Advancing by chunkFloats rather than paddedChunkFloats leaves the trailing context unread, so
  // it becomes the next chunk's left context.
  head += chunkFloats;
  return chunk;
}

std::optional<std::span<const float>> StreamingChunkQueue::popAllChunks() {
  if (!hasChunk() || chunkFloats <= 0) return std::nullopt;
  // n equals readyChunks(); with the numbers above, n = 2, the slice is 2 × 8 + 4 = 20 floats and
  // head moves 16, keeping the last 4 floats as context.
  const int64_t n = (unreadFloats() - contextFloats) / chunkFloats;
  const std::span<const float> slice(buffer.data() + head, static_cast<std::size_t>(n * chunkFloats + contextFloats));
  head += n * chunkFloats;
  return slice;
}

void StreamingChunkQueue::reset() {
  head = 0;
  buffer.clear();
  // clear() keeps the capacity reserved in the constructor, and the same left-context zeros are
  // put back.
  buffer.insert(buffer.end(), static_cast<std::size_t>(std::max<int64_t>(leftContextFloats, 0)), 0.0f);
}

}  // namespace tessaro
