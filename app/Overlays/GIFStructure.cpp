/*
 * Walks a GIF file's blocks without decoding any pixels: it counts the image descriptors and, for
 * each of the first frameLimit of them, records a size covering both the canvas and the frame,
 * plus the delay from the graphic control extension just before it. Reader wraps a binary stream
 * and adds little-endian words and sub-block skipping. A short read, a bad signature or an unknown
 * block introducer makes the whole result none.
 */
#include "app/Overlays/GIFStructure.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>

namespace tolvane {
namespace {

class Reader {
public:
  explicit Reader(const std::filesystem::path& file) : in_(file, std::ios::binary) {}
  bool ok() const { return static_cast<bool>(in_); }
  std::optional<std::uint8_t> byte() {
    const int value = in_.get();
    if (value == std::char_traits<char>::eof()) return std::nullopt;
    return static_cast<std::uint8_t>(value);
  }
  // Little-endian: the bytes 0x10 then 0x02 give 0x0210, which is 528.
  std::optional<int> word() {
    const auto low = byte();
    const auto high = byte();
    if (!low || !high) return std::nullopt;
    return *low | (*high << 8);
  }
  // Reports the stream's state after the seek.
  bool skip(std::size_t count) {
    in_.seekg(static_cast<std::streamoff>(count), std::ios::cur);
    return static_cast<bool>(in_);
  }
  bool read(char* into, std::size_t count) {
    in_.read(into, static_cast<std::streamsize>(count));
    // Succeeds only when every requested byte arrived.
    return static_cast<std::size_t>(in_.gcount()) == count;
  }
  // Skips data sub-blocks up to and including the zero-length terminator.
  bool skipSubBlocks() {
    for (;;) {
      const auto size = byte();
      if (!size) return false;
      if (*size == 0) return true;
      if (!skip(*size)) return false;
    }
  }

private:
  std::ifstream in_;
};

// Bit 0x80 flags a table, and the low three bits n give 2^(n+1) RGB entries; packed 0x87 gives 3 ×
// 256 = 768 bytes, 0x80 gives 6, and a clear flag gives 0.
std::size_t colourTableBytes(std::uint8_t packed) {
  return (packed & 0x80) ? 3u * (1u << ((packed & 0x07) + 1)) : 0u;
}

}  // namespace

std::optional<GIFStructure> readGIFStructure(const std::filesystem::path& file, std::size_t frameLimit) {
  Reader in(file);
  if (!in.ok()) return std::nullopt;
  std::array<char, 6> signature{};
  if (!in.read(signature.data(), signature.size())) return std::nullopt;
  if (std::memcmp(signature.data(), "GIF87a", 6) != 0 && std::memcmp(signature.data(), "GIF89a", 6) != 0)
    return std::nullopt;
  const auto canvasWidth = in.word();
  const auto canvasHeight = in.word();
  const auto screenPacked = in.byte();
  // The two skipped bytes are the background colour index and the pixel aspect ratio.
  if (!canvasWidth || !canvasHeight || !screenPacked || !in.skip(2)) return std::nullopt;
  if (!in.skip(colourTableBytes(*screenPacked))) return std::nullopt;

  GIFStructure structure;
  std::optional<int> pendingDelay;
  for (;;) {
    const auto introducer = in.byte();
    // Some writers leave out the trailer; the frames read so far still count.
    if (!introducer) return structure.frameCount == 0 ? std::nullopt : std::optional(structure);
    // A trailer ends the walk even when there are no frames, giving a structure whose frameCount
    // is 0.
    if (*introducer == 0x3B) return structure;
    if (*introducer == 0x21) {
      const auto label = in.byte();
      if (!label) return std::nullopt;
      if (*label == 0xF9) {
        const auto size = in.byte();
        // The block is at least 4 bytes: a packed byte (skipped), the delay word, then the
        // remaining size − 3 bytes; size 4 leaves 1 byte to skip before the terminator.
        if (!size || *size < 4 || !in.byte()) return std::nullopt;
        pendingDelay = in.word();
        if (!pendingDelay || !in.skip(*size - 3u)) return std::nullopt;
      }
      // For a graphic control block this reads only its terminator; any other extension's body is
      // skipped whole.
      if (!in.skipSubBlocks()) return std::nullopt;
    } else if (*introducer == 0x2C) {
      const auto left = in.word();
      const auto top = in.word();
      const auto width = in.word();
      const auto height = in.word();
      const auto packed = in.byte();
      if (!left || !top || !width || !height || !packed) return std::nullopt;
      // After the optional local colour table come the minimum code-size byte and the image data
      // sub-blocks.
      if (!in.skip(colourTableBytes(*packed)) || !in.byte() || !in.skipSubBlocks()) return std::nullopt;
      // Frames past frameLimit are counted but not recorded.
      if (structure.frames.size() < frameLimit) {
        structure.frames.push_back(
            {std::max(*canvasWidth, *left + *width), std::max(*canvasHeight, *top + *height), pendingDelay});
      }
      ++structure.frameCount;
      // A delay applies only to the image that follows it; a frame without one records none.
      pendingDelay.reset();
    } else {
      return std::nullopt;
    }
  }
}

}  // namespace tolvane
