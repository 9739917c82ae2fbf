#pragma once
// A path in device pixels with its curves flattened into straight lines:
// the form in which small shapes are stroked (StrokeOutline) and filled
// (AreaCoverage) without the toolkit.

#include "platform/graphics/Path.h"

#include <cstdint>
#include <vector>

namespace platform {

struct FlatPath {
  // Each part is a polyline; part i's points run from the end of part i−1
  // (or 0) up to ends[i].
  struct Part {
    std::uint32_t end = 0;
    bool closed = false;
  };
  std::vector<Point> points;
  std::vector<Part> parts;

  void clear() {
    points.clear();
    parts.clear();
  }
  std::uint32_t startOf(std::size_t part) const { return part == 0 ? 0 : parts[part - 1].end; }
};

// The device pixels a point of the path lands on: scaled evenly, then moved.
struct PixelMapping {
  double scale = 1;
  double dx = 0, dy = 0;
  Point operator()(Point p) const { return {p.x * scale + dx, p.y * scale + dy}; }
};

// `path` mapped to pixels with every cubic replaced by lines that stray
// from it by at most `tolerance` pixels, into `into` (cleared first).
// Points that repeat the one before, or lie within a billionth of a pixel
// of it, are dropped, so that every step has a direction; a part left with
// a single point keeps it. Answers false, leaving `into` unusable, when a
// point is not finite.
bool flattenPath(const Path& path, const PixelMapping& mapping, double tolerance, FlatPath& into);

}  // namespace platform
