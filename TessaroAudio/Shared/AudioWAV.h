#pragma once
// Finished float audio as the bytes of a complete WAV file: the canonical
// 44-byte RIFF/WAVE header, 16-bit PCM, one channel.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessaro {

struct AudioWAV {
  // `samples` are nominally in -1…1. With `normalize` the loudest sample is
  // scaled to ±1 first (all-silent input stays as it is). Values are clamped to
  // ±32767 (never -32768); NaN is written as 32767.
  // Requires 0 <= sampleRate < 2^31 and 36 + 2 × samples.size() < 2^32: the
  // header's 32-bit fields hold nothing larger.
  static std::vector<std::uint8_t> data(const std::vector<float>& samples, double sampleRate,
                                        bool normalize);

  static constexpr std::size_t headerSize = 44;

  // Writes the 44-byte header of a mono 16-bit PCM file holding `dataBytes`
  // bytes of samples at `sampleRate` (`byteRate` bytes per second) into the
  // first 44 bytes of `destination`.
  static void writeHeader(std::uint8_t* destination, std::uint32_t sampleRate, std::uint32_t byteRate,
                          std::uint32_t dataBytes);
};

}  // namespace tessaro
