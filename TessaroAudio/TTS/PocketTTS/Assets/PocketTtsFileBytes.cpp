/*
 * Reads a whole file into memory in 64 KiB chunks through stdio, and converts raw bytes to floats
 * with memcpy, relying on the build target being little-endian.
 */
#include "TessaroAudio/TTS/PocketTTS/Assets/PocketTtsFileBytes.h"

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

namespace tessaro {

std::vector<uint8_t> readPocketTtsFileBytes(const std::filesystem::path& file) {
  const auto fail = [&](int error) {
    throw std::filesystem::filesystem_error("cannot read file", file, std::error_code(error, std::generic_category()));
  };
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream(std::fopen(file.c_str(), "rb"), &std::fclose);
  if (!stream) fail(errno);
  std::vector<uint8_t> bytes;
  uint8_t buffer[1 << 16];
  for (;;) {
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, stream.get());
    bytes.insert(bytes.end(), buffer, buffer + got);
    // A short read ends the loop on both end of file and error; ferror below tells them apart, so
    // a read error is not returned as a shorter file.
    if (got < sizeof buffer) break;
  }
  // fread is not required to set errno, so EIO is used when errno is zero, keeping the thrown
  // error code nonzero.
  if (std::ferror(stream.get())) fail(errno ? errno : EIO);
  return bytes;
}

std::vector<float> littleEndianFloats(const uint8_t* bytes, std::size_t count) {
  static_assert(std::endian::native == std::endian::little, "the files hold little-endian floats");
  std::vector<float> values(count);
  // Skipped for zero, so a null `bytes` from an empty vector is never passed to memcpy.
  if (count) std::memcpy(values.data(), bytes, count * sizeof(float));
  return values;
}

}  // namespace tessaro
