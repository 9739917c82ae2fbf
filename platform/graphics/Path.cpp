/*
 * Builds paths as a flat list of move, line, cubic and close elements, appended one at a time or
 * as whole shapes. Rectangles, rounded rectangles and ellipses are built from moveTo, lineTo,
 * cubicTo and close, with each quarter circle drawn as a cubic whose control points are set by
 * kappa. The static constructors reserve exactly as many elements as their shape appends. bounds
 * and asCircle read the finished elements back: bounds boxes every stored point, and asCircle
 * rebuilds the ellipse the path would have to be and compares the two.
 */
#include "platform/graphics/Path.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {
namespace {

// The control distance of a cubic that follows a quarter circle of radius 1.
constexpr double kappa = 0.5522847498307936;

}  // namespace

void Path::moveTo(Point point) { elements_.push_back({Element::Kind::move, {point, {}, {}}}); }

void Path::lineTo(Point point) { elements_.push_back({Element::Kind::line, {point, {}, {}}}); }

void Path::cubicTo(Point control1, Point control2, Point end) {
  elements_.push_back({Element::Kind::cubic, {control1, control2, end}});
}

void Path::close() { elements_.push_back({Element::Kind::close, {}}); }

void Path::addRect(const Rect& r) {
  moveTo({r.minX(), r.minY()});
  lineTo({r.maxX(), r.minY()});
  lineTo({r.maxX(), r.maxY()});
  lineTo({r.minX(), r.maxY()});
  close();
}

void Path::addRoundedRect(const Rect& r, double radius) {
  const double limit = std::min(r.width, r.height) / 2;
  // std::clamp needs lo <= hi, so a negative limit (a negative width or height) is raised to 0. A
  // NaN radius passes through clamp unchanged and fails the test below, giving a plain rectangle.
  const double rad = std::clamp(radius, 0.0, std::max(limit, 0.0));
  if (!(rad > 0)) {
    addRect(r);
    return;
  }
  // Each corner's control points sit rad·kappa from the arc's ends, which is k from the corner
  // itself: a radius of 10 puts them about 4.48 in from the corner.
  const double k = rad * (1 - kappa);
  moveTo({r.minX() + rad, r.minY()});
  lineTo({r.maxX() - rad, r.minY()});
  cubicTo({r.maxX() - k, r.minY()}, {r.maxX(), r.minY() + k}, {r.maxX(), r.minY() + rad});
  lineTo({r.maxX(), r.maxY() - rad});
  cubicTo({r.maxX(), r.maxY() - k}, {r.maxX() - k, r.maxY()}, {r.maxX() - rad, r.maxY()});
  lineTo({r.minX() + rad, r.maxY()});
  cubicTo({r.minX() + k, r.maxY()}, {r.minX(), r.maxY() - k}, {r.minX(), r.maxY() - rad});
  lineTo({r.minX(), r.minY() + rad});
  cubicTo({r.minX(), r.minY() + k}, {r.minX() + k, r.minY()}, {r.minX() + rad, r.minY()});
  close();
}

void Path::addEllipse(const Rect& r) {
  const double rx = r.width / 2;
  const double ry = r.height / 2;
  const double cx = r.midX();
  const double cy = r.midY();
  // Starts at the rightmost point and runs through (cx, cy + ry), the bottom when y grows
  // downward; asCircle relies on this order to read the centre's x from the first cubic's end.
  moveTo({cx + rx, cy});
  cubicTo({cx + rx, cy + ry * kappa}, {cx + rx * kappa, cy + ry}, {cx, cy + ry});
  cubicTo({cx - rx * kappa, cy + ry}, {cx - rx, cy + ry * kappa}, {cx - rx, cy});
  cubicTo({cx - rx, cy - ry * kappa}, {cx - rx * kappa, cy - ry}, {cx, cy - ry});
  cubicTo({cx + rx * kappa, cy - ry}, {cx + rx, cy - ry * kappa}, {cx + rx, cy});
  close();
}

void Path::addLine(Point from, Point to) {
  moveTo(from);
  lineTo(to);
}

void Path::addLines(const std::vector<Point>& points) {
  if (points.empty()) return;
  moveTo(points.front());
  for (std::size_t i = 1; i < points.size(); ++i) lineTo(points[i]);
}

Path Path::rect(const Rect& r) {
  Path path;
  path.reserve(5);
  path.addRect(r);
  return path;
}

Path Path::roundedRect(const Rect& r, double radius) {
  Path path;
  path.reserve(10);
  path.addRoundedRect(r, radius);
  return path;
}

Path Path::ellipse(const Rect& r) {
  Path path;
  path.reserve(6);
  path.addEllipse(r);
  return path;
}

Path Path::line(Point from, Point to) {
  Path path;
  path.reserve(2);
  path.addLine(from, to);
  return path;
}

Path Path::lines(const std::vector<Point>& points) {
  Path path;
  // One move plus one line for each further point, so exactly points.size() elements.
  path.reserve(points.size());
  path.addLines(points);
  return path;
}

Rect Path::bounds() const {
  double left = std::numeric_limits<double>::infinity();
  double top = left;
  double right = -left;
  double bottom = -left;
  bool any = false;
  for (const auto& element : elements_) {
    // close stores no point and adds nothing, so a path with no elements, or only closes, gives
    // the empty Rect.
    const int count = element.kind == Element::Kind::cubic ? 3 : element.kind == Element::Kind::close ? 0 : 1;
    for (int i = 0; i < count; ++i) {
      any = true;
      left = std::min(left, element.points[i].x);
      right = std::max(right, element.points[i].x);
      top = std::min(top, element.points[i].y);
      bottom = std::max(bottom, element.points[i].y);
    }
  }
  if (!any) return {};
  return {left, top, right - left, bottom - top};
}

std::optional<Path::Circle> Path::asCircle() const {
  const auto& e = elements_;
  if (e.size() != 6 || e[0].kind != Element::Kind::move || e[1].kind != Element::Kind::cubic) {
    return std::nullopt;
  }
  // The centre's y comes from the start point (cx + rx, cy) and its x from the first quarter's end
  // (cx, cy + ry). A path that is not such an ellipse is caught by the comparison below.
  const Point centre{e[1].points[2].x, e[0].points[0].y};
  const double radius = e[0].points[0].x - centre.x;
  if (!(radius > 0) || !std::isfinite(centre.x) || !std::isfinite(centre.y)) return std::nullopt;
  const Path expected = ellipse({centre.x - radius, centre.y - radius, 2 * radius, 2 * radius});
  // Scaled by the size of the coordinates: a centre of (100, 50) with radius 10 allows 1.61e-7.
  const double tolerance = 1e-9 * (1 + std::abs(centre.x) + std::abs(centre.y) + radius);
  for (std::size_t i = 0; i < e.size(); ++i) {
    const auto& want = expected.elements()[i];
    if (e[i].kind != want.kind) return std::nullopt;
    // Slots a kind leaves unused are compared too, and both paths fill them through the same
    // calls. The test is written as !(… <= …) so that a NaN difference also rejects.
    for (int p = 0; p < 3; ++p) {
      if (!(std::abs(e[i].points[p].x - want.points[p].x) <= tolerance) ||
          !(std::abs(e[i].points[p].y - want.points[p].y) <= tolerance)) {
        return std::nullopt;
      }
    }
  }
  return Circle{centre, radius};
}

}  // namespace platform
