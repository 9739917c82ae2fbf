#pragma once
// The frame list of a GIF file read from its block structure alone, without
// decoding any pixels: how many frames, how large each decoded frame is and
// each frame's delay exactly as written in its graphic control extension
// (image decoders commonly turn short delays into 100 ms, which would change
// the imported rate).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace tolvane {

struct GIFFrameHeader {
  int width = 0;   // the canvas, grown to hold the frame's own rectangle
  int height = 0;
  std::optional<int> delayCentiseconds;  // absent without a control extension
};

struct GIFStructure {
  std::size_t frameCount = 0;
  std::vector<GIFFrameHeader> frames;  // the first `frameLimit` frames at most
};

// None when the file is missing or its structure is broken. Every frame is
// counted, but only the first `frameLimit` are kept, so a file claiming
// millions of frames costs no memory.
std::optional<GIFStructure> readGIFStructure(const std::filesystem::path& file, std::size_t frameLimit);

}  // namespace tolvane
