#include "TessaroAudio/Shared/AudioPCMBuffer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace tessaro {

AudioPCMBuffer::AudioPCMBuffer(const AudioFormat& format, std::uint32_t frameCapacity)
    : format_(format), frameCapacity_(frameCapacity) {
  const std::size_t planes = format.interleaved ? 1 : format.channelCount;
  const std::size_t words = (bufferByteCapacity() + 7) / 8;
  planes_.assign(planes, std::vector<std::uint64_t>(words, 0));
}

std::optional<AudioPCMBuffer> AudioPCMBuffer::make(const AudioFormat& format, std::uint32_t frameCapacity) {
  if (format.channelCount == 0) return std::nullopt;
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
  return index < planes_.size() ? reinterpret_cast<std::byte*>(planes_[index].data()) : nullptr;
}

const std::byte* AudioPCMBuffer::bufferData(std::uint32_t index) const {
  return index < planes_.size() ? reinterpret_cast<const std::byte*>(planes_[index].data()) : nullptr;
}

float* AudioPCMBuffer::floatChannelData(std::uint32_t channel) {
  return const_cast<float*>(static_cast<const AudioPCMBuffer*>(this)->floatChannelData(channel));
}

const float* AudioPCMBuffer::floatChannelData(std::uint32_t channel) const {
  if (format_.commonFormat != AudioCommonFormat::pcmFloat32 || channel >= format_.channelCount) return nullptr;
  if (format_.interleaved) return reinterpret_cast<const float*>(planes_[0].data()) + channel;
  return reinterpret_cast<const float*>(planes_[channel].data());
}

void AudioPCMBuffer::copyChannelAsFloat(std::uint32_t channel, std::size_t from, std::size_t count,
                                        float* destination) const {
  if (channel >= format_.channelCount || from >= frameLength_) return;
  count = std::min(count, frameLength_ - from);
  const std::size_t stride = floatStride();
  const std::size_t plane = format_.interleaved ? 0 : channel;
  const std::size_t first = (format_.interleaved ? channel : 0) + from * stride;
  const auto* base = planes_[plane].data();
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
    case AudioCommonFormat::pcmInt16: copy(std::int16_t{}, 1.0f / 32768.0f); break;
    case AudioCommonFormat::pcmInt32: copy(std::int32_t{}, 1.0f / 2147483648.0f); break;
  }
}

}  // namespace tessaro
