#pragma once
// Audio as a capture hands it over: a description of its PCM layout and the
// bytes of its frames, copied out into a PCM buffer on request.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "TessaroAudio/Shared/AudioFormat.h"
#include "TessaroAudio/Shared/AudioPCMBuffer.h"

namespace tessaro {

struct MediaSampleBuffer {
  // The status of a copy whose frame range, data or destination does not fit.
  static constexpr std::int32_t parameterError = -50;

  // Absent when the producer attached no usable format.
  std::optional<AudioStreamDescription> formatDescription;
  std::int64_t numSamples = 0;  // frames
  // The frames in the described layout; a deinterleaved layout stores its
  // channel planes one after the other, numSamples frames each.
  std::vector<std::uint8_t> data;

  // Interleaved 32-bit float frames, the form the capture layer delivers.
  static MediaSampleBuffer interleavedFloat(double sampleRate, std::uint32_t channels,
                                            std::span<const float> interleaved);

  // Copies `count` frames from frame `start` into the planes of
  // `destination` (which must have the described layout and the capacity),
  // from its start. 0 on success, parameterError otherwise.
  std::int32_t copyPCMData(std::int64_t start, std::int64_t count, AudioPCMBuffer& destination) const;
};

}  // namespace tessaro
