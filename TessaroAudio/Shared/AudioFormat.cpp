/*
 * Validates PCM formats, maps a stream description given as flags and a bit width onto the four
 * common sample types, gives each type's byte width and prints a format for messages.
 * fromStreamDescription goes through make, so both apply the same rate and channel checks.
 */
#include "TessaroAudio/Shared/AudioFormat.h"

#include <cmath>
#include <sstream>

namespace tessaro {

std::uint32_t bytesPerSample(AudioCommonFormat format) {
  switch (format) {
    case AudioCommonFormat::pcmFloat32: return 4;
    case AudioCommonFormat::pcmFloat64: return 8;
    case AudioCommonFormat::pcmInt16: return 2;
    case AudioCommonFormat::pcmInt32: return 4;
  }
  // Reached only for a value outside the four enumerators.
  return 4;
}

std::optional<AudioFormat> AudioFormat::make(AudioCommonFormat commonFormat, double sampleRate,
                                             std::uint32_t channelCount, bool interleaved) {
  // A NaN rate fails isfinite, so it is rejected along with infinite, zero and negative rates.
  if (!std::isfinite(sampleRate) || sampleRate <= 0 || channelCount == 0) return std::nullopt;
  return AudioFormat{sampleRate, channelCount, commonFormat, interleaved};
}

std::optional<AudioFormat> AudioFormat::fromStreamDescription(const AudioStreamDescription& description) {
  if (!description.isLinearPCM) return std::nullopt;
  std::optional<AudioCommonFormat> common;
  if (description.isFloat && description.bitsPerChannel == 32) common = AudioCommonFormat::pcmFloat32;
  if (description.isFloat && description.bitsPerChannel == 64) common = AudioCommonFormat::pcmFloat64;
  if (!description.isFloat && description.bitsPerChannel == 16) common = AudioCommonFormat::pcmInt16;
  if (!description.isFloat && description.bitsPerChannel == 32) common = AudioCommonFormat::pcmInt32;
  if (!common) return std::nullopt;
  // The interleaved flag is the inverse of isNonInterleaved, and a description with no channels is
  // rejected by make.
  return make(*common, description.sampleRate, description.channelsPerFrame, !description.isNonInterleaved);
}

std::string AudioFormat::description() const {
  // Indexed by the enumerator's value, so this order must follow the enum's declaration order.
  static const char* names[] = {"Float32", "Float64", "Int16", "Int32"};
  std::ostringstream text;
  text << sampleRate << " Hz, " << channelCount << " ch, " << names[static_cast<int>(commonFormat)] << ", "
       << (interleaved ? "interleaved" : "deinterleaved");
  return text.str();
}

}  // namespace tessaro
