/*
 * Keeps a linear buffer whose first writeIndex_ samples are valid and whose buffer_[0] lies at
 * stream time bufferStartTime_. Each write appends under the exclusive lock: it first pads with
 * zeros or rewinds to honour a timestamp, and it drops the oldest samples when the buffer would
 * overflow. A chunk is due once writeIndex_ reaches temporaryChunkSize_. takeChunk copies the
 * chunk out, then either forgets the samples the next chunk no longer needs or, during ramp-up,
 * lengthens the next chunk. After storing, a write hands every due chunk, one at a time, to the
 * callback bound at that moment; readers may instead pull chunks with readChunkIfAvailable.
 */
#include "TessaroAudio/Shared/AudioStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>

namespace tessaro {
namespace {

// The integer nearest to x, halves away from zero.
std::int64_t nearest(double x) { return std::llround(x); }

// Gives each error kind the qualified name that what() returns; the final return covers a value
// outside the enumeration.
const char* kindName(AudioStreamError::Kind kind) {
  switch (kind) {
    case AudioStreamError::Kind::bufferTooSmall: return "AudioStreamError.bufferTooSmall";
    case AudioStreamError::Kind::invalidChunkSkip: return "AudioStreamError.invalidChunkSkip";
    case AudioStreamError::Kind::invalidChunkDuration: return "AudioStreamError.invalidChunkDuration";
  }
  return "AudioStreamError";
}

}  // namespace

AudioStreamError::AudioStreamError(Kind kind) : std::runtime_error(kindName(kind)), kind_(kind) {}

AudioStream::AudioStream(double chunkDuration, std::optional<double> chunkSkip, double streamStartTime,
                         AudioStreamChunkingStrategy chunkingStrategy, AudioStreamStartupStrategy startupStrategy,
                         double sampleRate, std::optional<double> bufferCapacitySeconds)
    : sampleRate_(sampleRate),
      chunkDuration_(chunkDuration),
      chunkSkip_(chunkSkip.value_or(chunkDuration)),
      chunkSize_(nearest(chunkDuration * sampleRate)),
      skipSize_(nearest(chunkSkip_ * sampleRate)),
      chunkingStrategy_(chunkingStrategy),
      converter_(sampleRate > 0 && std::isfinite(sampleRate) ? sampleRate : 16000.0) {
  // Sizes are rounded products: 1 s and 0.25 s at 16 kHz give chunkSize_ 16000 and skipSize_ 4000,
  // and the default capacity is then 20000.
  if (chunkSize_ < 1) throw AudioStreamError(AudioStreamError::Kind::invalidChunkDuration);
  if (skipSize_ < 1 || skipSize_ > chunkSize_) throw AudioStreamError(AudioStreamError::Kind::invalidChunkSkip);
  const std::int64_t capacity = nearest(sampleRate * bufferCapacitySeconds.value_or(chunkDuration + chunkSkip_));
  if (capacity < chunkSize_) throw AudioStreamError(AudioStreamError::Kind::bufferTooSmall);
  buffer_.assign(static_cast<std::size_t>(capacity), 0.0f);

  switch (startupStrategy) {
    case AudioStreamStartupStrategy::startSilent:
      // With chunk 16000 and skip 4000, the buffer starts with 12000 zeros dated 0.75 s before
      // streamStartTime, so the first 4000 real samples complete a chunk.
      writeIndex_ = chunkSize_ - skipSize_;  // that many zeros count as written
      temporaryChunkSize_ = chunkSize_;
      bufferStartTime_ = streamStartTime - (chunkDuration - chunkSkip_);
      break;
    case AudioStreamStartupStrategy::rampUpChunkSize:
      // Ramp-up starts at one skip's worth; takeChunk lengthens it by skipSize_ per chunk.
      temporaryChunkSize_ = skipSize_;
      bufferStartTime_ = streamStartTime;
      break;
    case AudioStreamStartupStrategy::waitForFullChunk:
      temporaryChunkSize_ = chunkSize_;
      bufferStartTime_ = streamStartTime;
      break;
  }
}

bool AudioStream::hasNewChunk() const {
  std::shared_lock lock(mutex_);
  return hasNewChunkLocked();
}

void AudioStream::bind(Callback callback) {
  // Made before locking so the allocation stays outside the lock; held by shared_ptr so a callback
  // already running keeps its object alive through an unbind or a rebind.
  auto shared = std::make_shared<const Callback>(std::move(callback));
  std::unique_lock lock(mutex_);
  callback_ = std::move(shared);
}

void AudioStream::bindDetached(std::function<void(std::vector<float>, double)> callback) {
  bind([callback = std::move(callback)](const std::vector<float>& chunk, double start) {
    // The lambda captures the chunk by value, so each thread works on its own copy, untouched by
    // later writes.
    std::thread([callback, chunk, start] {
      try {
        callback(chunk, start);
      } catch (...) {
        // Nobody waits for a detached chunk: its failure has nowhere to go.
      }
    }).detach();
  });
}

void AudioStream::unbind() {
  std::unique_lock lock(mutex_);
  callback_.reset();
}

void AudioStream::write(std::span<const float> samples, std::optional<double> atTime) {
  writeContiguousSamples(samples, atTime);
}

void AudioStream::write(const AudioPCMBuffer& buffer, std::optional<double> atTime) {
  const auto samples = converter_.resampleBuffer(buffer);
  writeContiguousSamples(samples, atTime);
}

void AudioStream::write(const MediaSampleBuffer& buffer, std::optional<double> atTime) {
  const auto samples = converter_.resampleSampleBuffer(buffer);
  writeContiguousSamples(samples, atTime);
}

void AudioStream::writeContiguousSamples(std::span<const float> samples, std::optional<double> atTime) {
  const auto n = static_cast<std::int64_t>(samples.size());
  if (n == 0) return;
  {
    std::unique_lock lock(mutex_);
    if (atTime) {
      // The stream sample just past the block if it were appended now: buffer start 1.0 s at 16
      // kHz, writeIndex_ 8000 and n 1600 give 25600, so an atTime of 1.7 s (27200) leaves a gap of
      // 1600 zeros.
      const std::int64_t expectedEnd = nearest(bufferStartTime_ * sampleRate_) + writeIndex_ + n;
      const std::int64_t gap = nearest(*atTime * sampleRate_) - expectedEnd;
      if (gap > 0) {
        // Passing n lets appendZeros leave room for the block that follows.
        appendZeros(gap, n);
      } else if (gap < 0) {
        // The block replaces the held samples from here on.
        writeIndex_ += gap;
        // When the overlap reaches past the buffer start, the start time moves back by the
        // deficit, so the block begins at buffer_[0] with its own time.
        if (writeIndex_ < 0) {
          bufferStartTime_ += static_cast<double>(writeIndex_) / sampleRate_;
          writeIndex_ = 0;
        }
      }
    }
    append(samples.data(), n);
  }

  std::shared_ptr<const Callback> callback;
  {
    std::shared_lock lock(mutex_);
    callback = callback_;
  }
  // Delivered on the writer's thread, outside the lock, so a callback may
  // unbind, rebind or read from the stream.
  while (callback) {
    std::optional<Chunk> chunk;
    {
      std::unique_lock lock(mutex_);
      if (!hasNewChunkLocked()) return;
      chunk = takeChunk();
    }
    (*callback)(chunk->chunk, chunk->chunkStartTime);
    std::shared_lock lock(mutex_);
    callback = callback_;
  }
}

std::optional<AudioStream::Chunk> AudioStream::readChunkIfAvailable() {
  std::unique_lock lock(mutex_);
  if (!hasNewChunkLocked()) return std::nullopt;
  return takeChunk();
}

std::int64_t AudioStream::shiftTarget() const {
  // On overflow, a most-recent stream keeps only the next chunk's length of newest samples, and a
  // fixed-skip stream keeps a full buffer.
  return chunkingStrategy_ == AudioStreamChunkingStrategy::useMostRecent ? temporaryChunkSize_ : capacity();
}

std::int64_t AudioStream::prepareToAppendAndReturnNumAdded(std::int64_t count, std::int64_t cappingWriteIndexAt,
                                                           std::int64_t shiftTarget) {
  std::int64_t end = writeIndex_ + count;
  // Capacity 20000, writeIndex_ 18000, count 4000: end 22000 is over the cap, the 2000 oldest are
  // forgotten, writeIndex_ drops to 16000 and all 4000 are stored.
  if (end > cappingWriteIndexAt) {
    // Once stored, the buffer holds exactly shiftTarget values, the newest.
    forgetOldest(end - shiftTarget);
    end = shiftTarget;
  }
  // When the zeros alone reach the lowered cap, end can be zero or negative: nothing is stored,
  // and the negative writeIndex_ makes the following append drop that many of its first samples.
  if (end < 1) {
    writeIndex_ = end;
    return 0;
  }
  if (writeIndex_ >= 0) return count;
  const std::int64_t added = count + writeIndex_;  // the first |writeIndex_| fall before the buffer
  writeIndex_ = 0;
  return added;
}

void AudioStream::append(const float* samples, std::int64_t count) {
  const std::int64_t added = prepareToAppendAndReturnNumAdded(count, capacity(), shiftTarget());
  if (added <= 0) return;
  std::memcpy(buffer_.data() + writeIndex_, samples + (count - added), static_cast<std::size_t>(added) * sizeof(float));
  writeIndex_ += added;
}

void AudioStream::appendZeros(std::int64_t count, std::int64_t beforeAdding) {
  // Both limits are lowered by the block still to come, so the zeros and that block together
  // respect the capacity and the shift target.
  const std::int64_t added =
      prepareToAppendAndReturnNumAdded(count, capacity() - beforeAdding, shiftTarget() - beforeAdding);
  if (added <= 0) return;
  std::fill_n(buffer_.data() + writeIndex_, added, 0.0f);
  writeIndex_ += added;
}

void AudioStream::forgetOldest(std::int64_t count) {
  // The move is skipped when no held sample survives; writeIndex_ may then go negative.
  if (count < writeIndex_)
    std::memmove(buffer_.data(), buffer_.data() + count, static_cast<std::size_t>(writeIndex_ - count) * sizeof(float));
  writeIndex_ -= count;
  // Also when more is forgotten than held, so that time stays continuous.
  bufferStartTime_ += static_cast<double>(count) / sampleRate_;
}

AudioStream::Chunk AudioStream::takeChunk() {
  const std::int64_t length = temporaryChunkSize_;
  // A fixed-skip chunk is the oldest held samples; otherwise it is the newest temporaryChunkSize_
  // samples.
  const std::int64_t start = chunkingStrategy_ == AudioStreamChunkingStrategy::useFixedSkip ? 0 : writeIndex_ - length;
  Chunk chunk{std::vector<float>(buffer_.begin() + start, buffer_.begin() + start + length),
              bufferStartTime_ + static_cast<double>(start) / sampleRate_};
  // A full chunk releases what the next chunk no longer needs: skipSize_ samples for fixed skip,
  // or all but the last overlapSize() for most recent. A ramp-up chunk releases nothing, and the
  // next one is one skip longer: 4000, 8000, 12000, then 16000.
  if (length == chunkSize_) {
    forgetOldest(chunkingStrategy_ == AudioStreamChunkingStrategy::useFixedSkip ? skipSize_
                                                                                : writeIndex_ - overlapSize());
  } else {
    temporaryChunkSize_ = std::min(chunkSize_, length + skipSize_);
  }
  return chunk;
}

}  // namespace tessaro
