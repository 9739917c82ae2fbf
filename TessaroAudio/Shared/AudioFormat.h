#pragma once
// The format of linear PCM audio: rate, channels, sample type and layout.

#include <cstdint>
#include <optional>
#include <string>

namespace tessaro {

enum class AudioCommonFormat { pcmFloat32, pcmFloat64, pcmInt16, pcmInt32 };

// Bytes of one sample of one channel.
std::uint32_t bytesPerSample(AudioCommonFormat format);

// A linear PCM layout as a capture or file layer describes it: the sample
// type by its flags and width rather than as a closed set of formats.
struct AudioStreamDescription {
  double sampleRate = 0;
  std::uint32_t channelsPerFrame = 0;
  std::uint32_t bitsPerChannel = 0;
  bool isFloat = false;
  bool isNonInterleaved = false;
  bool isLinearPCM = true;
};

struct AudioFormat {
  double sampleRate = 16000;
  std::uint32_t channelCount = 1;
  AudioCommonFormat commonFormat = AudioCommonFormat::pcmFloat32;
  bool interleaved = false;

  // Nullopt unless the rate is finite and positive and there is at least one channel.
  static std::optional<AudioFormat> make(AudioCommonFormat commonFormat, double sampleRate,
                                         std::uint32_t channelCount, bool interleaved);
  // Nullopt for a layout no common format describes (not linear PCM, 24-bit,
  // 16-bit float, no channels, a bad rate).
  static std::optional<AudioFormat> fromStreamDescription(const AudioStreamDescription& description);

  // Equal rate, channel count, sample type and layout.
  bool operator==(const AudioFormat&) const = default;

  // "<rate> Hz, <channels> ch, Float32, deinterleaved", for messages.
  std::string description() const;
};

}  // namespace tessaro
