#include "platform/graphics/FlatPath.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// No cubic is split into more lines than this, however large it is.
constexpr double mostLines = 1024;

// Points nearer each other than this, in pixels, each way, are one: a
// step that short has no direction a stroke could follow (its length
// squared may not even be told from nothing).
constexpr double samePlace = 1e-9;

bool atSamePlace(Point a, Point b) { return std::abs(a.x - b.x) <= samePlace && std::abs(a.y - b.y) <= samePlace; }

class Flattener {
public:
  // A path drawing before it moves begins at `origin`.
  Flattener(FlatPath& into, Point origin) : into_(into), current_(origin) {}

  void moveTo(Point p) {
    finish(false);
    into_.points.push_back(p);
    open_ = true;
    start_ = p;
  }
  void lineTo(Point p) {
    if (!open_) moveTo(current());
    if (!atSamePlace(p, into_.points.back())) into_.points.push_back(p);
  }
  void close() {
    if (!open_) return;
    finish(true);
    // Drawing on after a close starts again where the part began.
    current_ = start_;
  }
  void finish(bool closed) {
    if (!open_) return;
    const std::uint32_t begin = into_.parts.empty() ? 0 : into_.parts.back().end;
    // The closing step back to the first point must have a direction too.
    while (closed && into_.points.size() - begin > 1 && atSamePlace(into_.points.back(), into_.points[begin])) {
      into_.points.pop_back();
    }
    into_.parts.push_back({static_cast<std::uint32_t>(into_.points.size()), closed});
    current_ = into_.points.back();
    open_ = false;
  }
  Point current() const { return open_ ? into_.points.back() : current_; }

private:
  FlatPath& into_;
  bool open_ = false;
  Point current_, start_;
};

}  // namespace

bool flattenPath(const Path& path, const PixelMapping& mapping, double tolerance, FlatPath& into) {
  into.clear();
  Flattener flat(into, mapping({0, 0}));
  for (const auto& element : path.elements()) {
    using Kind = Path::Element::Kind;
    switch (element.kind) {
      case Kind::move:
      case Kind::line: {
        const Point p = mapping(element.points[0]);
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
        if (element.kind == Kind::move) {
          flat.moveTo(p);
        } else {
          flat.lineTo(p);
        }
        break;
      }
      case Kind::cubic: {
        const Point p0 = flat.current(), p1 = mapping(element.points[0]), p2 = mapping(element.points[1]),
                    p3 = mapping(element.points[2]);
        for (const Point p : {p1, p2, p3}) {
          if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
        }
        // Lines through n evenly spaced parameters stray at most
        // max|B''| / (8 n²), and |B''| is at most six times the larger
        // second difference of the control points.
        const double bend = std::max(std::hypot(p0.x - 2 * p1.x + p2.x, p0.y - 2 * p1.y + p2.y),
                                     std::hypot(p1.x - 2 * p2.x + p3.x, p1.y - 2 * p2.y + p3.y));
        const double n = std::clamp(std::ceil(std::sqrt(0.75 * bend / tolerance)), 1.0, mostLines);
        if (!std::isfinite(n)) return false;
        const int count = static_cast<int>(n);
        for (int i = 1; i < count; ++i) {
          const double t = i / n, s = 1 - t;
          const double a = s * s * s, b = 3 * s * s * t, c = 3 * s * t * t, d = t * t * t;
          flat.lineTo({a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y});
        }
        flat.lineTo(p3);
        break;
      }
      case Kind::close:
        flat.close();
        break;
    }
  }
  flat.finish(false);
  return true;
}

}  // namespace platform
