#pragma once
// A vector path of straight lines, curves and closed sub-paths, in points.

#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

class Path {
public:
  struct Element {
    enum class Kind : std::uint8_t { move, line, cubic, close };
    Kind kind;
    // move and line: one point; cubic: two control points and the end; close: none.
    Point points[3];
    bool operator==(const Element&) const = default;
  };

  // Room for `count` elements in all, so that building a path of known
  // size allocates once (shapes are rebuilt every animation frame).
  void reserve(std::size_t count) { elements_.reserve(count); }

  void moveTo(Point point);
  void lineTo(Point point);
  void cubicTo(Point control1, Point control2, Point end);
  void close();

  void addRect(const Rect& rect);
  // A rounded rectangle; a radius above half the shorter side is drawn as
  // half (a capsule), a negative one as 0.
  void addRoundedRect(const Rect& rect, double radius);
  void addEllipse(const Rect& rect);
  // The straight line from `from` to `to` as an open sub-path.
  void addLine(Point from, Point to);
  // A polyline through `points` (at least one) as an open sub-path.
  void addLines(const std::vector<Point>& points);

  static Path rect(const Rect& rect);
  static Path roundedRect(const Rect& rect, double radius);
  static Path ellipse(const Rect& rect);
  static Path line(Point from, Point to);
  static Path lines(const std::vector<Point>& points);

  const std::vector<Element>& elements() const { return elements_; }
  bool isEmpty() const { return elements_.empty(); }
  // The smallest rectangle holding every point, control points included.
  Rect bounds() const;

  struct Circle {
    Point centre;
    double radius = 0;
  };
  // The circle the path traces when it is exactly Path::ellipse of a square
  // (to rounding), so that it can be moved or turned as a circle.
  std::optional<Circle> asCircle() const;

  bool operator==(const Path&) const = default;

private:
  std::vector<Element> elements_;
};

}  // namespace platform
