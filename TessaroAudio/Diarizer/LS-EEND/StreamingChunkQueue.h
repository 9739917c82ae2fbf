#pragma once
// A queue of float frames cut into overlapping chunks: each chunk is
// `chunk` frames plus the left and right context around them, and the read
// position advances by `chunk` frames, so consecutive chunks share the
// context. The buffer is compacted only when an append would outgrow it.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tessaro {

struct StreamingChunkQueue {
  int64_t stride = 1;             // floats per frame
  int64_t contextFloats = 0;      // (left + right context) × stride
  int64_t chunkFloats = 0;        // advance per chunk
  int64_t paddedChunkFloats = 0;  // one emitted chunk
  int64_t leftContextFloats = 0;  // zeros at the front on creation and reset
  int64_t head = 0;               // floats before it are consumed
  std::vector<float> buffer;

  // Frame counts; room for two padded chunks is reserved.
  StreamingChunkQueue(int64_t chunkLength, int64_t leftContextLength, int64_t rightContextLength, int64_t stride);

  int64_t readyChunks() const;
  bool hasChunk() const { return unreadFloats() >= paddedChunkFloats; }
  bool isEmpty() const { return buffer.empty(); }
  int64_t unreadFloats() const { return static_cast<int64_t>(buffer.size()) - head; }

  void append(std::span<const float> values);
  void append(float value, int64_t count);

  // The next chunk (valid until the queue changes), or nothing when fewer
  // than paddedChunkFloats floats are unread.
  std::optional<std::span<const float>> popNextChunk();
  // Every whole chunk at once, overlapping context included.
  std::optional<std::span<const float>> popAllChunks();

  void reset();

  bool operator==(const StreamingChunkQueue&) const = default;

private:
  void makeRoom(int64_t count);
};

}  // namespace tessaro
