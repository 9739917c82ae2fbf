#pragma once
// The layout of a Parakeet model file in the ggml container, checked before
// the file reaches the parakeet library. The library trusts every count and
// length it reads: a damaged file could make it allocate without bound, read
// past the end or load a cut-short file with weights missing. Here the whole
// layout is walked first, so such a file gives a clear error instead.
//
// Layout, all little-endian: the magic, fifteen int32 hyper-parameters, the
// mel filter bank (int32 bands, int32 bins, floats), the analysis window
// (int32 length, floats), one uint32 per TDT duration, the vocabulary (int32
// count, then uint32 length + bytes per piece), then tensor records (int32
// dimensions, int32 name length, int32 ggml type, int32 extent per
// dimension, the name, the data) up to the end of the file.

#include <cstdint>
#include <filesystem>

namespace tolvane {

struct ParakeetModelFile {
  // The file's first four bytes: "lmgg", the ggml container's magic.
  static constexpr std::uint32_t magic = 0x67676d6c;

  // The file exists and starts with the magic. Never throws.
  static bool hasMagic(const std::filesystem::path& file);

  // Throws ParakeetError::modelMissing when there is no file, and
  // ParakeetError::modelInvalid naming the first fault of the layout: wrong
  // magic, hyper-parameters the library cannot compute with, a count or
  // length beyond the file, a missing or extra tensor, bytes after the last
  // tensor or a file cut short.
  static void check(const std::filesystem::path& file);
};

}  // namespace tolvane
