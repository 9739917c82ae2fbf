/*
 * Builds a sample buffer from interleaved float frames and copies frame ranges out of one into a
 * PCM buffer of the same format. copyPCMData checks the format, the frame range and the byte count
 * first. It then copies one block per plane: a single block for interleaved data, or one per
 * channel for deinterleaved data.
 */
#include "TessaroAudio/Shared/MediaSampleBuffer.h"

#include <cstring>

namespace tessaro {

MediaSampleBuffer MediaSampleBuffer::interleavedFloat(double sampleRate, std::uint32_t channels,
                                                      std::span<const float> interleaved) {
  MediaSampleBuffer buffer;
  buffer.formatDescription = AudioStreamDescription{sampleRate, channels, 32, true, false, true};
  // Example: 10 floats over 2 channels give 5 frames; 11 floats also give 5, because integer
  // division drops the trailing sample. Zero channels give 0 frames.
  buffer.numSamples = channels > 0 ? static_cast<std::int64_t>(interleaved.size() / channels) : 0;
  buffer.data.resize(static_cast<std::size_t>(buffer.numSamples) * channels * sizeof(float));
  // An empty span may point nowhere, and memcpy may not be given a null source.
  if (buffer.data.empty()) return buffer;
  std::memcpy(buffer.data.data(), interleaved.data(), buffer.data.size());
  return buffer;
}

std::int32_t MediaSampleBuffer::copyPCMData(std::int64_t start, std::int64_t count,
                                            AudioPCMBuffer& destination) const {
  if (!formatDescription) return parameterError;
  const auto format = AudioFormat::fromStreamDescription(*formatDescription);
  if (!format || !(*format == destination.format())) return parameterError;
  // Rejects ranges that run past the last frame or that do not fit the destination's capacity.
  if (start < 0 || count < 0 || start + count > numSamples || count > destination.frameCapacity())
    return parameterError;
  const std::size_t sampleBytes = bytesPerSample(format->commonFormat);
  // Example: float32 stereo has 8-byte frames when interleaved and 4-byte frames per plane when
  // deinterleaved.
  const std::size_t frameBytes = sampleBytes * (format->interleaved ? format->channelCount : 1);
  const std::size_t planeBytes = frameBytes * static_cast<std::size_t>(numSamples);
  const std::size_t planes = format->interleaved ? 1 : format->channelCount;
  if (data.size() < planeBytes * planes) return parameterError;
  // Example: deinterleaved stereo float, 100 frames, start 10, count 5: plane 1 is read from byte
  // 400 + 40, and 20 bytes are copied.
  for (std::size_t p = 0; p < planes; ++p)
    std::memcpy(destination.bufferData(static_cast<std::uint32_t>(p)),
                data.data() + p * planeBytes + static_cast<std::size_t>(start) * frameBytes,
                static_cast<std::size_t>(count) * frameBytes);
  return 0;
}

}  // namespace tessaro
