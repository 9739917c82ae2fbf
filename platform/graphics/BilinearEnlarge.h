#pragma once
// Scales a premultiplied 4-channel image up by a whole factor, bilinearly,
// with pixel centres aligned the way a drawing made at 1/factor scale lines
// up with the full one (pixel i of the small image covers full pixels
// i·factor … (i + 1)·factor − 1). Past its edges the small image counts as
// transparent. Rows first, then columns, each in 8-bit steps: within a level
// of the exact bilinear value.

#include <cstdint>

namespace platform {

struct PixelRows {
  std::uint8_t* pixels;
  int width;
  int height;
  int stride;  // bytes
};

// `large` is written whole; its size need not be a multiple of the small
// one's (columns and rows past factor × small are transparent beyond the
// last small pixel's reach).
void enlargeBilinear(const PixelRows& small, int factor, const PixelRows& large);

}  // namespace platform
