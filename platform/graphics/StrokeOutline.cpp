#include "platform/graphics/StrokeOutline.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {
namespace {

constexpr double pi = std::numbers::pi;

struct Vec {
  double x = 0, y = 0;
};

Point offset(Point p, Vec v, double by) { return {p.x + v.x * by, p.y + v.y * by}; }
double cross(Vec a, Vec b) { return a.x * b.y - a.y * b.x; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }

// One side of a stroke: the points `half` to the left of a polyline
// (left of the way it runs, y downward: the normal is (−dy, dx)).
class Sides {
public:
  Sides(const StrokeStyle& style, double tolerance, FlatPath& outline)
      : style_(style), half_(style.width / 2), outline_(outline) {
    // The angle whose chord strays `tolerance` from an arc of radius `half`.
    const double ratio = std::clamp(1 - tolerance / half_, 0.0, 1.0);
    const double step = std::min(2 * std::acos(ratio), pi / 2);
    arcStep_ = step;
  }

  // The left side of the polyline get(0) … get(count − 1), for a closed one
  // all the way round, for an open one from its first point to its last.
  template <typename Get>
  void side(Get get, int count, bool closed) {
    auto direction = [&](int k, double& length) {
      const Point a = get(k), b = get((k + 1) % count);
      length = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
      return Vec{(b.x - a.x) / length, (b.y - a.y) / length};
    };
    double lengthIn = 0, lengthOut = 0;
    Vec in = direction(closed ? count - 1 : 0, lengthIn);
    if (!closed) emit(offset(get(0), normal(in), half_));
    for (int i = closed ? 0 : 1; i < (closed ? count : count - 1); ++i) {
      const Vec out = direction(i, lengthOut);
      join(get(i), in, out, lengthIn, lengthOut);
      in = out;
      lengthIn = lengthOut;
    }
    if (!closed) emit(offset(get(count - 1), normal(in), half_));
  }

  // The cap at `end` of a side that ran along `direction`, over to the
  // other side.
  void cap(Point end, Vec direction) {
    const Vec n = normal(direction);
    switch (style_.cap) {
      case StrokeStyle::Cap::butt:
        break;
      case StrokeStyle::Cap::square:
        emit({end.x + (n.x + direction.x) * half_, end.y + (n.y + direction.y) * half_});
        emit({end.x + (direction.x - n.x) * half_, end.y + (direction.y - n.y) * half_});
        break;
      case StrokeStyle::Cap::round:
        arc(end, n, -pi);
        break;
    }
  }

  static Vec normal(Vec d) { return {-d.y, d.x}; }

  void emit(Point p) { outline_.points.push_back(p); }

private:
  void join(Point v, Vec in, Vec out, double lengthIn, double lengthOut) {
    const Vec nIn = normal(in), nOut = normal(out);
    const double turn = cross(in, out), along = dot(in, out);
    const Point from = offset(v, nIn, half_), to = offset(v, nOut, half_);
    // Where the two sides' lines meet, tan(θ/2)·half along each from v.
    const double meet = 1 + along;
    if (turn > 0) {
      // The inner side of the turn: the corner where the sides cross, when
      // both lines reach it; otherwise through the path's own point, which
      // leaves the overlap covered twice (once under the nonzero rule).
      const double reach = meet > 1e-12 ? half_ * turn / meet : HUGE_VAL;
      if (reach <= 0.5 * std::min(lengthIn, lengthOut)) {
        emit({v.x + (nIn.x + nOut.x) * half_ / meet, v.y + (nIn.y + nOut.y) * half_ / meet});
      } else {
        emit(from);
        emit(v);
        emit(to);
      }
      return;
    }
    emit(from);
    switch (style_.join) {
      case StrokeStyle::Join::round:
        // A turn right back is the half circle round the way it came.
        arc(v, nIn, turn == 0 && along < 0 ? -pi : std::atan2(turn, along));
        return;
      case StrokeStyle::Join::miter:
        if (meet > 1e-12) {
          const Point miter{v.x + (nIn.x + nOut.x) * half_ / meet, v.y + (nIn.y + nOut.y) * half_ / meet};
          if (std::hypot(miter.x - v.x, miter.y - v.y) <= style_.width * style_.miterLimit) emit(miter);
        }
        break;
      case StrokeStyle::Join::bevel:
        break;
    }
    emit(to);
  }

  // The arc about `centre` from `half` along `start` (already emitted)
  // through the angle `sweep` (negative turns from +x towards −y).
  void arc(Point centre, Vec start, double sweep) {
    const int steps = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / arcStep_ - 1e-9)));
    const double angle = sweep / steps;
    const double c = std::cos(angle), s = std::sin(angle);
    Vec v = start;
    for (int i = 1; i < steps; ++i) {
      v = {v.x * c - v.y * s, v.x * s + v.y * c};
      emit(offset(centre, v, half_));
    }
    const Vec end{start.x * std::cos(sweep) - start.y * std::sin(sweep), start.x * std::sin(sweep) + start.y * std::cos(sweep)};
    emit(offset(centre, end, half_));
  }

  const StrokeStyle& style_;
  double half_;
  double arcStep_ = pi / 2;
  FlatPath& outline_;
};

void closePart(FlatPath& outline) { outline.parts.push_back({static_cast<std::uint32_t>(outline.points.size()), true}); }

// Twice the signed area the points from `begin` enclose.
double twiceArea(const FlatPath& path, std::uint32_t begin, std::uint32_t end) {
  double sum = 0;
  for (std::uint32_t i = begin; i < end; ++i) {
    const Point a = path.points[i], b = path.points[i + 1 < end ? i + 1 : begin];
    sum += a.x * b.y - b.x * a.y;
  }
  return sum;
}

}  // namespace

bool strokeOutline(const FlatPath& centre, const StrokeStyle& style, double tolerance, FlatPath& outline) {
  outline.clear();
  if (!(style.width > 0) || !std::isfinite(style.width) || !(tolerance > 0)) return false;
  Sides sides(style, tolerance, outline);
  for (std::size_t part = 0; part < centre.parts.size(); ++part) {
    const std::uint32_t begin = centre.startOf(part), end = centre.parts[part].end;
    const int count = static_cast<int>(end - begin);
    if (count < 2) return false;
    auto forward = [&](int i) { return centre.points[begin + i]; };
    auto backward = [&](int i) { return centre.points[end - 1 - i]; };
    auto along = [&](Point a, Point b) {
      const double length = std::hypot(b.x - a.x, b.y - a.y);
      return Vec{(b.x - a.x) / length, (b.y - a.y) / length};
    };
    if (!centre.parts[part].closed) {
      sides.side(forward, count, false);
      sides.cap(backward(0), along(backward(1), backward(0)));
      sides.side(backward, count, false);
      sides.cap(forward(0), along(forward(1), forward(0)));
      closePart(outline);
      continue;
    }
    const std::uint32_t first = static_cast<std::uint32_t>(outline.points.size());
    sides.side(forward, count, true);
    closePart(outline);
    const std::uint32_t second = static_cast<std::uint32_t>(outline.points.size());
    sides.side(backward, count, true);
    closePart(outline);
    // An open part's outline turns the negative way; the ring of a closed
    // one is made to turn the same way, so where parts overlap they add up.
    if (twiceArea(outline, first, second) + twiceArea(outline, second, static_cast<std::uint32_t>(outline.points.size())) > 0) {
      std::reverse(outline.points.begin() + first, outline.points.begin() + second);
      std::reverse(outline.points.begin() + second, outline.points.end());
    }
  }
  return true;
}

}  // namespace platform
