#pragma once
// Whole-file reading for the PocketTTS loaders.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace tessaro {

// The file's bytes. Throws std::filesystem::filesystem_error when it cannot be opened or read.
std::vector<uint8_t> readPocketTtsFileBytes(const std::filesystem::path& file);

// `count` little-endian 32-bit floats from `bytes` (which holds at least count × 4).
std::vector<float> littleEndianFloats(const uint8_t* bytes, std::size_t count);

}  // namespace tessaro
