// Paths mapped to pixels with their curves flattened into lines.

#include "platform/graphics/FlatPath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace platform {
namespace {

Point cubicAt(Point p0, Point p1, Point p2, Point p3, double t) {
  const double s = 1 - t;
  const double a = s * s * s, b = 3 * s * s * t, c = 3 * s * t * t, d = t * t * t;
  return {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
}

double distanceToPolyline(Point p, const std::vector<Point>& line) {
  double best = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    const Point a = line[i], b = line[i + 1];
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    best = std::min(best, std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy));
  }
  return best;
}

// Every point of each curve lies within the tolerance of the lines, at
// one and two pixels per point, for a gentle bend, a tight one and a loop.
TEST(FlatPath, CurvesStayWithinTheTolerance) {
  struct Curve {
    Point p0, p1, p2, p3;
  };
  for (const Curve& curve : {Curve{{1, 1}, {5, 1}, {9, 3}, {10, 8}}, Curve{{2, 9}, {30, -4}, {-10, -4}, {18, 9}},
                             Curve{{0, 0}, {40, 30}, {-20, 30}, {20, 0}}}) {
    for (const double scale : {1.0, 2.0}) {
      for (const double tolerance : {0.02, 0.1}) {
        const PixelMapping mapping{scale, 3.5, -1.25};
        Path path;
        path.moveTo(curve.p0);
        path.cubicTo(curve.p1, curve.p2, curve.p3);
        FlatPath flat;
        ASSERT_TRUE(flattenPath(path, mapping, tolerance, flat));
        ASSERT_EQ(flat.parts.size(), 1u);
        EXPECT_FALSE(flat.parts[0].closed);
        EXPECT_EQ(flat.points.front(), mapping(curve.p0));
        EXPECT_EQ(flat.points.back(), mapping(curve.p3));
        double worst = 0;
        for (int i = 0; i <= 2000; ++i) {
          const Point p = cubicAt(mapping(curve.p0), mapping(curve.p1), mapping(curve.p2), mapping(curve.p3), i / 2000.0);
          worst = std::max(worst, distanceToPolyline(p, flat.points));
        }
        EXPECT_LE(worst, tolerance) << scale << " " << tolerance;
        // Not far more lines than the tolerance needs: the stray of the
        // coarsest line is at least a quarter of what is allowed.
        EXPECT_GT(worst, tolerance / 4) << scale << " " << tolerance;
      }
    }
  }
}

TEST(FlatPath, PartsKeepTheirPointsAndWhetherTheyAreClosed) {
  Path path;
  path.moveTo({1, 1});
  path.lineTo({1, 1});  // repeats the point before: dropped
  path.lineTo({4, 1});
  path.lineTo({4, 5});
  path.lineTo({1, 1});  // back at the start: the close makes it so anyway
  path.close();
  path.lineTo({7, 7});  // after a close, a part starting where the last began
  path.moveTo({9, 9});  // a part of a single point
  path.moveTo({2, 8});
  path.lineTo({3, 8});
  FlatPath flat;
  ASSERT_TRUE(flattenPath(path, {2, 10, 20}, 0.1, flat));
  ASSERT_EQ(flat.parts.size(), 4u);
  EXPECT_EQ(std::vector<Point>(flat.points.begin(), flat.points.begin() + flat.parts[0].end),
            (std::vector<Point>{{12, 22}, {18, 22}, {18, 30}}));
  EXPECT_TRUE(flat.parts[0].closed);
  EXPECT_EQ(std::vector<Point>(flat.points.begin() + flat.startOf(1), flat.points.begin() + flat.parts[1].end),
            (std::vector<Point>{{12, 22}, {24, 34}}));
  EXPECT_FALSE(flat.parts[1].closed);
  EXPECT_EQ(flat.parts[2].end - flat.startOf(2), 1u);
  EXPECT_EQ(flat.parts[3].end - flat.startOf(3), 2u);
}

// A point within a billionth of a pixel of the one before is one with it,
// so that every step has a direction, the closing step too.
TEST(FlatPath, PointsAHairApartAreOne) {
  Path path;
  path.moveTo({0, 0});
  path.lineTo({1e-200, -1e-200});
  path.lineTo({5, 0});
  path.lineTo({5, 1e-10});
  path.lineTo({5, 4});
  path.lineTo({4e-10, 0});
  path.close();
  FlatPath flat;
  ASSERT_TRUE(flattenPath(path, {}, 0.1, flat));
  ASSERT_EQ(flat.parts.size(), 1u);
  EXPECT_EQ(flat.points, (std::vector<Point>{{0, 0}, {5, 0}, {5, 4}}));
  EXPECT_TRUE(flat.parts[0].closed);
}

// A point that is not finite, anywhere, is refused; a huge curve is cut
// into a bounded number of lines.
TEST(FlatPath, PointsThatAreNotFiniteAreRefusedAndHugeCurvesBounded) {
  const double nan = std::nan(""), inf = HUGE_VAL;
  FlatPath flat;
  for (const Point bad : {Point{nan, 0}, Point{0, inf}, Point{-inf, 3}}) {
    Path line;
    line.moveTo({0, 0});
    line.lineTo(bad);
    EXPECT_FALSE(flattenPath(line, {}, 0.1, flat));
    Path curve;
    curve.moveTo({0, 0});
    curve.cubicTo({1, 1}, bad, {3, 3});
    EXPECT_FALSE(flattenPath(curve, {}, 0.1, flat));
  }
  Path overflowing;
  overflowing.moveTo({0, 0});
  overflowing.cubicTo({1e308, 0}, {-1e308, 0}, {1, 1});
  EXPECT_FALSE(flattenPath(overflowing, {2, 0, 0}, 0.1, flat)) << "twice 1e308 is not finite";
  Path huge;
  huge.moveTo({0, 0});
  huge.cubicTo({1e12, 0}, {-1e12, 1e12}, {1, 1});
  ASSERT_TRUE(flattenPath(huge, {}, 0.02, flat));
  EXPECT_LE(flat.points.size(), 1025u);
  Path empty;
  ASSERT_TRUE(flattenPath(empty, {}, 0.1, flat));
  EXPECT_TRUE(flat.points.empty());
  EXPECT_TRUE(flat.parts.empty());
}

}  // namespace
}  // namespace platform
