#pragma once
// A raster image held in memory: premultiplied ARGB, one 32-bit word per
// pixel (0xAARRGGBB), rows top to bottom with no padding.

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  std::uint32_t pixel(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

using SharedImage = std::shared_ptr<const Image>;

}  // namespace platform
