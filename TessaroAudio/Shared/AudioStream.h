#pragma once
// Live audio cut into fixed-length, optionally overlapping chunks. A producer
// writes audio as it arrives (float samples, PCM buffers, captured sample
// buffers, each with an optional time); the stream converts it to mono float
// at its own rate, keeps it in a bounded buffer and hands out chunks of
// chunkDuration seconds whose starts lie chunkSkip seconds apart, each with
// the stream time of its first sample: to a bound callback, called by the
// write that completes the chunk before that write returns, or to a reader.
//
// Built for one producer and one reader at a time: every step is atomic, but
// a test for a chunk followed by taking it is not.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ranges>
#include <shared_mutex>
#include <span>
#include <stdexcept>
#include <vector>

#include "TessaroAudio/Shared/AudioConverter.h"
#include "TessaroAudio/Shared/AudioPCMBuffer.h"
#include "TessaroAudio/Shared/MediaSampleBuffer.h"

namespace tessaro {

enum class AudioStreamChunkingStrategy {
  useFixedSkip,   // chunks start skipSize samples apart, every step delivered
  useMostRecent,  // each chunk is the latest audio; older undelivered audio may be dropped
};

enum class AudioStreamStartupStrategy {
  startSilent,       // as if the stream were preceded by silence
  rampUpChunkSize,   // first chunks are short and grow by skipSize up to chunkSize
  waitForFullChunk,  // nothing until a full chunk has arrived
};

class AudioStreamError : public std::runtime_error {
public:
  enum class Kind { bufferTooSmall, invalidChunkSkip, invalidChunkDuration };
  explicit AudioStreamError(Kind kind);
  Kind kind() const { return kind_; }
  bool operator==(const AudioStreamError& other) const { return kind_ == other.kind_; }

private:
  Kind kind_;
};

class AudioStream {
public:
  // May throw; the error fails the write that delivered the chunk.
  using Callback = std::function<void(const std::vector<float>& chunk, double chunkStartTime)>;

  struct Chunk {
    std::vector<float> chunk;
    double chunkStartTime = 0;
  };

  // chunkSkip defaults to chunkDuration (no overlap); the buffer holds
  // bufferCapacitySeconds (default chunkDuration + chunkSkip). Throws
  // AudioStreamError: invalidChunkDuration when a chunk comes to no sample,
  // invalidChunkSkip when the skip is under one sample or over a chunk,
  // bufferTooSmall when the buffer cannot hold a chunk. Times and rates must
  // be finite, and their products fit 64-bit sample counts.
  AudioStream(double chunkDuration, std::optional<double> chunkSkip = std::nullopt, double streamStartTime = 0,
              AudioStreamChunkingStrategy chunkingStrategy = AudioStreamChunkingStrategy::useFixedSkip,
              AudioStreamStartupStrategy startupStrategy = AudioStreamStartupStrategy::waitForFullChunk,
              double sampleRate = 16000, std::optional<double> bufferCapacitySeconds = std::nullopt);

  double sampleRate() const { return sampleRate_; }
  double chunkDuration() const { return chunkDuration_; }
  double chunkSkip() const { return chunkSkip_; }
  std::int64_t chunkSize() const { return chunkSize_; }
  std::int64_t skipSize() const { return skipSize_; }
  AudioStreamChunkingStrategy chunkingStrategy() const { return chunkingStrategy_; }
  double chunkOverlap() const { return chunkDuration_ - chunkSkip_; }
  std::int64_t overlapSize() const { return chunkSize_ - skipSize_; }
  bool hasNewChunk() const;

  void bind(Callback callback);
  // Each chunk converted to `C` (any sequence constructible from two float iterators).
  template <typename C>
  void bind(std::function<void(C, double)> callback) {
    bind([callback = std::move(callback)](const std::vector<float>& chunk, double start) {
      callback(C(chunk.begin(), chunk.end()), start);
    });
  }
  // Each chunk goes to its own detached thread, which runs `callback`; the
  // write does not wait, chunks may finish out of order, and a failure of
  // the callback is dropped. The callback must outlive every chunk it gets.
  void bindDetached(std::function<void(std::vector<float>, double)> callback);
  void unbind();

  // Mono samples at sampleRate(). With a time, the block ends at stream
  // sample nearest(time × rate): a gap before it is filled with zeros, an
  // overlap replaces the newest held samples. Rethrows a callback's error.
  void write(std::span<const float> samples, std::optional<double> atTime = std::nullopt);
  template <std::ranges::input_range R>
    requires(!std::ranges::contiguous_range<R> && std::convertible_to<std::ranges::range_value_t<R>, float>)
  void write(const R& samples, std::optional<double> atTime = std::nullopt) {
    const std::vector<float> copy(std::ranges::begin(samples), std::ranges::end(samples));
    write(std::span<const float>(copy), atTime);
  }
  // Converted first; a conversion error fails the write before anything is stored.
  void write(const AudioPCMBuffer& buffer, std::optional<double> atTime = std::nullopt);
  void write(const MediaSampleBuffer& buffer, std::optional<double> atTime = std::nullopt);

  std::optional<Chunk> readChunkIfAvailable();

  // body(C made from the chunk, start time) when a chunk is available.
  template <typename R, typename C = std::vector<float>, typename Body>
  std::optional<R> withChunkIfAvailable(Body&& body) {
    auto chunk = readChunkIfAvailable();
    if (!chunk) return std::nullopt;
    return body(C(chunk->chunk.begin(), chunk->chunk.end()), chunk->chunkStartTime);
  }

private:
  void writeContiguousSamples(std::span<const float> samples, std::optional<double> atTime);
  // The following run under the exclusive lock.
  std::int64_t prepareToAppendAndReturnNumAdded(std::int64_t count, std::int64_t cappingWriteIndexAt,
                                                std::int64_t shiftTarget);
  void append(const float* samples, std::int64_t count);
  void appendZeros(std::int64_t count, std::int64_t beforeAdding);
  void forgetOldest(std::int64_t count);
  Chunk takeChunk();
  std::int64_t shiftTarget() const;
  std::int64_t capacity() const { return static_cast<std::int64_t>(buffer_.size()); }
  bool hasNewChunkLocked() const { return writeIndex_ >= temporaryChunkSize_; }

  double sampleRate_;
  double chunkDuration_;
  double chunkSkip_;
  std::int64_t chunkSize_;
  std::int64_t skipSize_;
  AudioStreamChunkingStrategy chunkingStrategy_;

  mutable std::shared_mutex mutex_;  // shared for reads, exclusive for changes
  std::vector<float> buffer_;
  // Valid samples at the front of buffer_. Negative for a moment when a
  // timestamped write lands before the buffer start: that many incoming
  // samples then fall before it and are dropped.
  std::int64_t writeIndex_ = 0;
  double bufferStartTime_ = 0;  // stream time of buffer_[0], seconds
  std::int64_t temporaryChunkSize_ = 0;  // the next chunk's length; chunkSize_ once ramped up
  std::shared_ptr<const Callback> callback_;
  AudioConverter converter_;
};

}  // namespace tessaro
