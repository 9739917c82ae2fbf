#pragma once
// A shape's true coverage of each pixel, from 64 × 64 samples inside it,
// and a drawing held against that coverage blended in doubles: shared by
// the tests of the shapes filled by exact area.

#include "platform/graphics/CoverageShapes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace platform::sampled {

// A square canvas of `side` pixels each way.
struct Canvas {
  int side = 0;
  std::vector<std::uint32_t> pixels;
  PixelCanvas whole() { return {pixels.data(), side, 0, 0, side, side}; }
};

// Transparent, or a gradient of opaque and translucent colours, so that
// blending over something shows.
inline Canvas background(int side, bool filled) {
  Canvas canvas{side, std::vector<std::uint32_t>(static_cast<std::size_t>(side) * side, 0)};
  if (!filled) return canvas;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const std::uint32_t a = x < side / 2 ? 255 : 120;
      const std::uint32_t r = a * static_cast<std::uint32_t>(y) / side, g = a / 3, b = a * static_cast<std::uint32_t>(x) / side;
      canvas.pixels[static_cast<std::size_t>(y) * side + x] = a << 24 | r << 16 | g << 8 | b;
    }
  }
  return canvas;
}

// The fraction of each pixel inside the shape; pixels wholly outside
// `bounds` (pixel columns and rows, inclusive) are taken as outside.
inline std::vector<double> coverage(int side, const std::function<bool(double, double)>& inside, int minX = 0,
                                    int minY = 0, int maxX = 1 << 30, int maxY = 1 << 30) {
  constexpr int n = 64;
  std::vector<double> result(static_cast<std::size_t>(side) * side, 0);
  for (int y = std::max(0, minY); y < std::min(side, maxY + 1); ++y) {
    for (int x = std::max(0, minX); x < std::min(side, maxX + 1); ++x) {
      int count = 0;
      for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) count += inside(x + (i + 0.5) / n, y + (j + 0.5) / n);
      }
      result[static_cast<std::size_t>(y) * side + x] = static_cast<double>(count) / (n * n);
    }
  }
  return result;
}

struct Differences {
  double worst = 0;
  double mean = 0;
  int worstX = -1, worstY = -1;
};

// `drawn` against `color` at `coverage` blended over `below` in doubles,
// in levels of a channel, over the pixels the shape reaches or the drawing
// changed; pixels `skip` answers true for are left out.
inline Differences against(const Canvas& drawn, const Canvas& below, const std::vector<double>& coverage,
                           std::uint32_t color, const std::function<bool(int, int)>& skip = {}) {
  Differences d;
  int counted = 0;
  for (int y = 0; y < drawn.side; ++y) {
    for (int x = 0; x < drawn.side; ++x) {
      if (skip && skip(x, y)) continue;
      const std::size_t i = static_cast<std::size_t>(y) * drawn.side + x;
      if (coverage[i] == 0 && drawn.pixels[i] == below.pixels[i]) continue;
      const double alpha = (color >> 24) * coverage[i] / 255;
      for (int shift = 0; shift < 32; shift += 8) {
        const double expected =
            ((color >> shift) & 0xFF) * coverage[i] + ((below.pixels[i] >> shift) & 0xFF) * (1 - alpha);
        const double difference = std::abs(static_cast<double>((drawn.pixels[i] >> shift) & 0xFF) - expected);
        if (difference > d.worst) {
          d.worst = difference;
          d.worstX = x;
          d.worstY = y;
        }
        d.mean += difference;
        ++counted;
      }
    }
  }
  d.mean /= std::max(counted, 1);
  return d;
}

}  // namespace platform::sampled
