/*
 * Owns or borrows the sample planes of a PCM buffer and reads them back as floats. The private
 * constructor sizes every plane from bufferByteCapacity and records each plane's start in planes_,
 * which all the accessors go through. make wraps that constructor so that an allocation failure
 * becomes nullopt. overMemory reuses it with zero capacity, then points its single plane at caller
 * memory. Copying always allocates fresh planes and copies their whole capacity, so a copy never
 * shares storage with its source.
 */
#include "TessaroAudio/Shared/AudioPCMBuffer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace tessaro {

AudioPCMBuffer::AudioPCMBuffer(const AudioFormat& format, std::uint32_t frameCapacity)
    : format_(format), frameCapacity_(frameCapacity) {
  // Rounded up to whole 8-byte words: with 2-byte samples, interleaved stereo and 1001 frames,
  // 4004 bytes become 501 words (4008 bytes).
  const std::size_t words = (bufferByteCapacity() + 7) / 8;
  owned_.assign(planeCount(), std::vector<std::uint64_t>(words, 0));
  for (auto& plane : owned_) planes_.push_back(reinterpret_cast<std::byte*>(plane.data()));
}

AudioPCMBuffer::AudioPCMBuffer(const AudioPCMBuffer& other)
    : AudioPCMBuffer(other.format_, other.frameCapacity_) {
  frameLength_ = other.frameLength_;
  for (std::size_t p = 0; p < planes_.size(); ++p)
    std::memcpy(planes_[p], other.planes_[p], bufferByteCapacity());
}

AudioPCMBuffer& AudioPCMBuffer::operator=(const AudioPCMBuffer& other) {
  // Builds the copy first and then move-assigns it, so a failed allocation leaves this buffer as
  // it was.
  if (this != &other) *this = AudioPCMBuffer(other);
  return *this;
}

std::optional<AudioPCMBuffer> AudioPCMBuffer::overMemory(const AudioFormat& format, void* memory,
                                                         std::uint32_t frameCapacity) {
  if (format.channelCount == 0 || (format.channelCount > 1 && !format.interleaved) || (!memory && frameCapacity > 0))
    return std::nullopt;
  // With capacity 0 the constructor makes only empty planes, and these are dropped; the single
  // plane then points at the caller's memory, so owned_ stays empty.
  AudioPCMBuffer buffer(format, 0);
  buffer.owned_.clear();
  buffer.frameCapacity_ = frameCapacity;
  buffer.planes_.assign(1, static_cast<std::byte*>(memory));
  return buffer;
}

std::optional<AudioPCMBuffer> AudioPCMBuffer::make(const AudioFormat& format, std::uint32_t frameCapacity) {
  if (format.channelCount == 0) return std::nullopt;
  // The constructor's vector allocations throw bad_alloc or length_error for sizes they cannot
  // meet; both become nullopt.
  try {
    return AudioPCMBuffer(format, frameCapacity);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  } catch (const std::length_error&) {
    return std::nullopt;
  }
}

void AudioPCMBuffer::setFrameLength(std::uint32_t frames) { frameLength_ = std::min(frames, frameCapacity_); }

std::size_t AudioPCMBuffer::bufferByteCapacity() const {
  const std::size_t perFrame = bytesPerSample(format_.commonFormat) * (format_.interleaved ? format_.channelCount : 1);
  return perFrame * frameCapacity_;
}

std::byte* AudioPCMBuffer::bufferData(std::uint32_t index) {
  return index < planes_.size() ? planes_[index] : nullptr;
}

const std::byte* AudioPCMBuffer::bufferData(std::uint32_t index) const {
  return index < planes_.size() ? planes_[index] : nullptr;
}

float* AudioPCMBuffer::floatChannelData(std::uint32_t channel) {
  return const_cast<float*>(static_cast<const AudioPCMBuffer*>(this)->floatChannelData(channel));
}

const float* AudioPCMBuffer::floatChannelData(std::uint32_t channel) const {
  if (format_.commonFormat != AudioCommonFormat::pcmFloat32 || channel >= format_.channelCount) return nullptr;
  if (format_.interleaved) return reinterpret_cast<const float*>(planes_[0]) + channel;
  return reinterpret_cast<const float*>(planes_[channel]);
}

void AudioPCMBuffer::copyChannelAsFloat(std::uint32_t channel, std::size_t from, std::size_t count,
                                        float* destination) const {
  // A start at or past the frame length copies nothing and leaves destination untouched. Otherwise
  // count shrinks to the frames left: with frameLength 100, from 90 and count 20, 10 frames are
  // copied.
  if (channel >= format_.channelCount || from >= frameLength_) return;
  count = std::min(count, frameLength_ - from);
  const std::size_t stride = floatStride();
  const std::size_t plane = format_.interleaved ? 0 : channel;
  // An index in samples, not bytes: for interleaved stereo, channel 1 from frame 10 starts at 1 +
  // 10 × 2 = 21 and steps by 2.
  const std::size_t first = (format_.interleaved ? channel : 0) + from * stride;
  const std::byte* base = planes_[plane];
  // The argument only carries the sample type; each sample is converted to float and then scaled.
  auto copy = [&](auto typed, float scale) {
    using Sample = decltype(typed);
    const auto* samples = reinterpret_cast<const Sample*>(base) + first;
    for (std::size_t i = 0; i < count; ++i) destination[i] = static_cast<float>(samples[i * stride]) * scale;
  };
  switch (format_.commonFormat) {
    case AudioCommonFormat::pcmFloat32:
      if (stride == 1) {
        std::memcpy(destination, reinterpret_cast<const float*>(base) + first, count * sizeof(float));
      } else {
        copy(float{}, 1.0f);
      }
      break;
    case AudioCommonFormat::pcmFloat64: copy(double{}, 1.0f); break;
    // Full-scale negative values map to exactly -1: -32768 / 32768 = -1, while 32767 gives about
    // 0.99997.
    case AudioCommonFormat::pcmInt16: copy(std::int16_t{}, 1.0f / 32768.0f); break;
    case AudioCommonFormat::pcmInt32: copy(std::int32_t{}, 1.0f / 2147483648.0f); break;
  }
}

}  // namespace tessaro
