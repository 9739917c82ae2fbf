#include "platform/graphics/AreaCoverage.h"

#include "platform/graphics/PremultipliedPixels.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {
namespace {

// The cells of the rows [0, height) of a box `width` pixels wide: each
// row has two cells past its last pixel, where edges at its right end
// leave what lies beyond.
class Cells {
public:
  Cells(std::vector<float>& memory, int width, int height) : cells_(memory), width_(width), height_(height) {
    stride_ = width + 2;
    cells_.assign(static_cast<std::size_t>(stride_) * static_cast<std::size_t>(height), 0.0f);
  }

  // The edge from (ax, ay) to (bx, by), in the box's pixels, cut to the box.
  void edge(double ax, double ay, double bx, double by) {
    if (!(ay != by)) return;
    float winding = 1;
    if (ay > by) {
      std::swap(ax, bx);
      std::swap(ay, by);
      winding = -1;
    }
    if (by <= 0 || ay >= height_) return;
    const double dxdy = (bx - ax) / (by - ay);
    if (ay < 0) {
      ax -= ay * dxdy;
      ay = 0;
    }
    if (by > height_) {
      bx -= (by - height_) * dxdy;
      by = height_;
    }
    // Where the edge crosses the box's left and right sides, in rising y.
    double cuts[4] = {ay, 0, 0, by};
    int count = 1;
    for (const double side : {0.0, static_cast<double>(width_)}) {
      if ((ax < side) != (bx < side) && ax != bx) {
        const double y = ay + (side - ax) / dxdy;
        if (y > ay && y < by) cuts[count++] = y;
      }
    }
    cuts[count++] = by;
    if (count == 4 && cuts[1] > cuts[2]) std::swap(cuts[1], cuts[2]);
    for (int i = 0; i + 1 < count; ++i) {
      const double y0 = cuts[i], y1 = cuts[i + 1];
      if (!(y1 > y0)) continue;
      const double x0 = ax + (y0 - ay) * dxdy, x1 = ax + (y1 - ay) * dxdy;
      const double middle = (x0 + x1) / 2;
      // Left of the box an edge still covers all of the box's row right of
      // it, as one along its left side would; right of it, nothing.
      if (middle <= 0) {
        line(0, y0, 0, y1, winding);
      } else if (middle < width_) {
        line(std::clamp(x0, 0.0, static_cast<double>(width_)), y0, std::clamp(x1, 0.0, static_cast<double>(width_)), y1,
             winding);
      }
    }
  }

  float* row(int y) { return cells_.data() + static_cast<std::ptrdiff_t>(y) * stride_; }

private:
  // An edge inside the box from (x0, y0) down to (x1, y1): in each row it
  // crosses, each pixel gets the part of the row's height it spans times
  // the share of the pixel right of the edge, as the difference from the
  // pixel before.
  void line(double x0, double y0, double x1, double y1, float winding) {
    const double dxdy = (x1 - x0) / (y1 - y0);
    double x = x0;
    const int last = std::min(height_, static_cast<int>(std::ceil(y1)));
    for (int y = static_cast<int>(y0); y < last; ++y) {
      float* cells = row(y);
      const double dy = std::min(y + 1.0, y1) - std::max(static_cast<double>(y), y0);
      // Kept inside the box against rounding; the last row ends exactly.
      const double next = y + 1.0 >= y1 ? x1 : std::clamp(x + dxdy * dy, 0.0, static_cast<double>(width_));
      const double d = winding * dy;
      const double left = std::min(x, next), right = std::max(x, next);
      const double leftFloor = std::floor(left);
      const int first = static_cast<int>(leftFloor);
      const int end = static_cast<int>(std::ceil(right));
      if (end <= first + 1) {
        // Within one pixel: its share is right of the edge's middle.
        const double middle = (x + next) / 2 - leftFloor;
        cells[first] += static_cast<float>(d - d * middle);
        cells[first + 1] += static_cast<float>(d * middle);
      } else {
        const double perX = 1 / (right - left);
        const double leftPart = left - leftFloor;
        const double firstShare = 0.5 * perX * (1 - leftPart) * (1 - leftPart);
        const double rightPart = right - end + 1;
        const double lastShare = 0.5 * perX * rightPart * rightPart;
        cells[first] += static_cast<float>(d * firstShare);
        if (end == first + 2) {
          cells[first + 1] += static_cast<float>(d * (1 - firstShare - lastShare));
        } else {
          const double second = perX * (1.5 - leftPart);
          cells[first + 1] += static_cast<float>(d * (second - firstShare));
          for (int i = first + 2; i < end - 1; ++i) cells[i] += static_cast<float>(d * perX);
          const double beforeLast = second + (end - first - 3) * perX;
          cells[end - 1] += static_cast<float>(d * (1 - beforeLast - lastShare));
        }
        cells[end] += static_cast<float>(d * lastShare);
      }
      x = next;
    }
  }

  std::vector<float>& cells_;
  int width_, height_, stride_ = 0;
};

}  // namespace

void fillPolygons(const PixelCanvas& canvas, const FlatPath& polygons, FillItem::Rule rule, std::uint32_t color) {
  if (polygons.points.empty() || color == 0) return;
  double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
  for (const Point p : polygons.points) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  // The box of pixels that can change.
  const double left = std::max(std::floor(minX), static_cast<double>(canvas.left));
  const double right = std::min(std::ceil(maxX), static_cast<double>(canvas.right));
  const double top = std::max(std::floor(minY), static_cast<double>(canvas.top));
  const double bottom = std::min(std::ceil(maxY), static_cast<double>(canvas.bottom));
  if (!(right > left) || !(bottom > top)) return;
  const int width = static_cast<int>(right - left), height = static_cast<int>(bottom - top);
  thread_local std::vector<float> memory;
  Cells cells(memory, width, height);
  for (std::size_t part = 0; part < polygons.parts.size(); ++part) {
    const std::uint32_t begin = polygons.startOf(part), end = polygons.parts[part].end;
    for (std::uint32_t i = begin; i < end; ++i) {
      const Point a = polygons.points[i], b = polygons.points[i + 1 < end ? i + 1 : begin];
      cells.edge(a.x - left, a.y - top, b.x - left, b.y - top);
    }
  }
  const int x0 = static_cast<int>(left), y0 = static_cast<int>(top);
  for (int y = 0; y < height; ++y) {
    const float* sums = cells.row(y);
    std::uint32_t* line = canvas.pixels + static_cast<std::ptrdiff_t>(y0 + y) * canvas.stride + x0;
    float total = 0, lastShare = 0;
    std::uint32_t source = 0;
    for (int x = 0; x < width; ++x) {
      total += sums[x];
      float share = std::abs(total);
      if (rule == FillItem::Rule::evenOdd) {
        share -= 2 * std::floor(share / 2);
        if (share > 1) share = 2 - share;
      }
      // Less than half a level leaves the pixel as it is.
      if (share < 0.5f / 255) continue;
      // Inside a shape the share stays the same from pixel to pixel.
      if (share != lastShare) {
        lastShare = share;
        source = pixels::covered(color, share);
      }
      if (source >> 24 == 255) {
        line[x] = source;
      } else {
        pixels::blend(line[x], source);
      }
    }
  }
}

}  // namespace platform
