#pragma once
// The bytes of a mono 16-bit PCM WAV file: a 44-byte little-endian header,
// then the samples. Used for the saved recordings and the recorder's files.

#include <cstdint>
#include <span>
#include <vector>

namespace tolvane {

std::vector<std::uint8_t> wavData(std::span<const std::int16_t> samples, std::uint32_t sampleRate);

}  // namespace tolvane
