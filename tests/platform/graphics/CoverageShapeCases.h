#pragma once
// Shapes drawn by coverage on a small canvas, with the test each one's
// geometry gives for a point inside: shared by the tests of the shapes and
// of their row shaders.

#include "platform/graphics/CoverageShapes.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace platform {

constexpr int side = 96;

// Translucent premultiplied colours, as the throw's landing uses them.
constexpr std::uint32_t tint = 0xCCCC9F5C;     // (1, 0.78, 0.46) at 0.8
constexpr std::uint32_t paleWhite = 0x6B6B6B6B;  // white at 0.42

// A canvas of `side` pixels each way: transparent, or a gradient of
// opaque and translucent colours so that blending over something shows.
inline std::vector<std::uint32_t> background(bool filled) {
  std::vector<std::uint32_t> pixels(side * side, 0);
  if (!filled) return pixels;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const std::uint32_t a = x < side / 2 ? 255 : 120;
      const std::uint32_t r = a * static_cast<std::uint32_t>(y) / side, g = a / 3, b = a * static_cast<std::uint32_t>(x) / side;
      pixels[static_cast<std::size_t>(y) * side + x] = a << 24 | r << 16 | g << 8 | b;
    }
  }
  return pixels;
}

inline PixelCanvas canvasOf(std::vector<std::uint32_t>& pixels) { return {pixels.data(), side, 0, 0, side, side}; }

struct ShapeCase {
  std::string name;
  std::function<void(const PixelCanvas&)> draw;
  std::function<bool(double, double)> inside;
  std::uint32_t color;
};

// Inside a straight stroke from `a` to `b`, `width` wide, with butt ends
// pushed out by `extend` (half the width for square caps).
inline bool insideBand(double x, double y, Point a, Point b, double width, double extend) {
  const double length = std::hypot(b.x - a.x, b.y - a.y);
  const double ux = (b.x - a.x) / length, uy = (b.y - a.y) / length;
  const double along = (x - a.x) * ux + (y - a.y) * uy;
  const double across = -(x - a.x) * uy + (y - a.y) * ux;
  return std::abs(across) <= width / 2 && along >= -extend && along <= length + extend;
}

inline std::vector<ShapeCase> shapeCases() {
  const Point c{47.3, 48.6};
  std::vector<ShapeCase> cases{
      {"disc 8.2", [=](const PixelCanvas& k) { fillDisc(k, c, 8.2, tint); },
       [=](double x, double y) { return std::hypot(x - c.x, y - c.y) <= 8.2; }, tint},
      {"disc 41.7", [=](const PixelCanvas& k) { fillDisc(k, c, 41.7, paleWhite); },
       [=](double x, double y) { return std::hypot(x - c.x, y - c.y) <= 41.7; }, paleWhite},
      {"shock ring 6 wide", [=](const PixelCanvas& k) { strokeCircle(k, c, 30.4, 6, tint); },
       [=](double x, double y) { return std::abs(std::hypot(x - c.x, y - c.y) - 30.4) <= 3; }, tint},
      {"white ring 2.4 wide", [=](const PixelCanvas& k) { strokeCircle(k, c, 40.1, 2.4, paleWhite); },
       [=](double x, double y) { return std::abs(std::hypot(x - c.x, y - c.y) - 40.1) <= 1.2; }, paleWhite},
      {"hairline ring", [=](const PixelCanvas& k) { strokeCircle(k, c, 22, 0.4, 0xFFFFFFFF); },
       [=](double x, double y) { return std::abs(std::hypot(x - c.x, y - c.y) - 22) <= 0.2; }, 0xFFFFFFFF},
      {"ring wider than its hole", [=](const PixelCanvas& k) { strokeCircle(k, c, 9, 20, tint); },
       [=](double x, double y) { return std::hypot(x - c.x, y - c.y) <= 19; }, tint},
      {"opaque ring", [=](const PixelCanvas& k) { strokeCircle(k, c, 33.3, 3.1, 0xFF20A0FF); },
       [=](double x, double y) { return std::abs(std::hypot(x - c.x, y - c.y) - 33.3) <= 1.55; }, 0xFF20A0FF},
  };
  // Spokes at every angle the landing uses, and level and upright ones.
  for (const double angle : {0.0, std::numbers::pi / 2, 0.22, 0.22 + 2 * std::numbers::pi * 3 / 14,
                             0.22 + 2 * std::numbers::pi * 9 / 14}) {
    const Point a{c.x + 14 * std::cos(angle), c.y + 14 * std::sin(angle)};
    const Point b{c.x + 44 * std::cos(angle), c.y + 44 * std::sin(angle)};
    for (const double width : {0.3, 2.7}) {
      cases.push_back({"spoke " + std::to_string(angle) + " width " + std::to_string(width),
                       [=](const PixelCanvas& k) { strokeSegment(k, a, b, width, false, tint); },
                       [=](double x, double y) { return insideBand(x, y, a, b, width, 0); }, tint});
    }
  }
  const Point a{20.2, 70.9}, b{75.5, 30.3};
  cases.push_back({"square caps", [=](const PixelCanvas& k) { strokeSegment(k, a, b, 5, true, tint); },
                   [=](double x, double y) { return insideBand(x, y, a, b, 5, 2.5); }, tint});
  return cases;
}

}  // namespace platform
