/*
 * Builds the header with the shared AudioWAV writer, then appends each sample as two bytes, low
 * byte first.
 */
#include "app/Core/WavData.h"

#include "TessaroAudio/Shared/AudioWAV.h"

namespace tolvane {

std::vector<std::uint8_t> wavData(std::span<const std::int16_t> samples, std::uint32_t sampleRate) {
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::vector<std::uint8_t> out(tessaro::AudioWAV::headerSize + static_cast<std::size_t>(dataBytes));
  // sampleRate * 2 is the bytes per second of mono 16-bit audio: 16000 Hz gives 32000.
  tessaro::AudioWAV::writeHeader(out.data(), sampleRate, sampleRate * 2, dataBytes);
  std::size_t at = tessaro::AudioWAV::headerSize;
  for (std::int16_t sample : samples) {
    // The cast to unsigned keeps the two's-complement bits, so -1 is written as FF FF.
    const auto bits = static_cast<std::uint16_t>(sample);
    out[at++] = static_cast<std::uint8_t>(bits);
    out[at++] = static_cast<std::uint8_t>(bits >> 8);
  }
  return out;
}

}  // namespace tolvane
