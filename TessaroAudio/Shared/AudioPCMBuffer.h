#pragma once
// A buffer of linear PCM audio in one format: a fixed frame capacity and a
// frame length of valid frames at its start.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "TessaroAudio/Shared/AudioFormat.h"

namespace tessaro {

class AudioPCMBuffer {
public:
  // Zero-filled. Nullopt when the storage cannot be allocated.
  static std::optional<AudioPCMBuffer> make(const AudioFormat& format, std::uint32_t frameCapacity);
  // A buffer of one plane (one channel, or interleaved channels) over
  // `frameCapacity` frames of caller memory at `memory`, suitably aligned,
  // which must outlive the buffer. Nullopt for a format of several planes.
  // A copy of such a buffer owns storage of its own.
  static std::optional<AudioPCMBuffer> overMemory(const AudioFormat& format, void* memory,
                                                  std::uint32_t frameCapacity);

  AudioPCMBuffer(const AudioPCMBuffer& other);
  AudioPCMBuffer& operator=(const AudioPCMBuffer& other);
  AudioPCMBuffer(AudioPCMBuffer&&) noexcept = default;
  AudioPCMBuffer& operator=(AudioPCMBuffer&&) noexcept = default;

  const AudioFormat& format() const { return format_; }
  std::uint32_t frameCapacity() const { return frameCapacity_; }
  std::uint32_t frameLength() const { return frameLength_; }
  // Clamped to the capacity.
  void setFrameLength(std::uint32_t frames);

  // Samples of `channel` as 32-bit floats, `floatStride()` apart: a plane of
  // its own for a deinterleaved buffer, every channelCount-th value of the one
  // plane for an interleaved one. Null for other sample types or a channel
  // out of range.
  float* floatChannelData(std::uint32_t channel);
  const float* floatChannelData(std::uint32_t channel) const;
  std::size_t floatStride() const { return format_.interleaved ? format_.channelCount : 1; }

  // The raw planes (the buffer list): one per channel when deinterleaved, one
  // in all when interleaved, each sized for the whole capacity.
  std::uint32_t bufferCount() const { return static_cast<std::uint32_t>(planes_.size()); }
  std::byte* bufferData(std::uint32_t index);
  const std::byte* bufferData(std::uint32_t index) const;
  std::size_t bufferByteCapacity() const;

  // Frames [from, from + count) of `channel` (clamped to the frame length),
  // whatever the sample type, as floats in -1…1 (integers are divided by 2^15
  // or 2^31).
  void copyChannelAsFloat(std::uint32_t channel, std::size_t from, std::size_t count, float* destination) const;
  // All frameLength frames of `channel`.
  void copyChannelAsFloat(std::uint32_t channel, float* destination) const {
    copyChannelAsFloat(channel, 0, frameLength_, destination);
  }

private:
  AudioPCMBuffer(const AudioFormat& format, std::uint32_t frameCapacity);
  std::size_t planeCount() const { return format_.interleaved ? 1 : format_.channelCount; }

  AudioFormat format_;
  std::uint32_t frameCapacity_ = 0;
  std::uint32_t frameLength_ = 0;
  // The storage this buffer owns (none over caller memory); 8-byte words
  // keep every sample type aligned.
  std::vector<std::vector<std::uint64_t>> owned_;
  // The start of each plane, in owned_ or in caller memory.
  std::vector<std::byte*> planes_;
};

}  // namespace tessaro
