// Strokes turned into outlines and filled by exact area, held against the
// true stroke (every point within half the width of the path, or the
// band of each segment with its caps and joins) sampled finely inside
// every pixel.

#include "platform/graphics/StrokeOutline.h"

#include "platform/graphics/AreaCoverage.h"
#include "tests/platform/graphics/SampledCoverage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace platform {
namespace {

constexpr int side = 48;
constexpr std::uint32_t tint = 0xCCCC9F5C;  // (1, 0.78, 0.46) at 0.8, premultiplied
constexpr double pi = std::numbers::pi;
// As the drawing flattens curves and arcs.
constexpr double flatness = 0.02;

double distanceToSegment(double x, double y, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double t = std::clamp(((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  const double ex = x - a.x - t * dx, ey = y - a.y - t * dy;
  return std::sqrt(ex * ex + ey * ey);
}

double distanceToPolyline(double x, double y, const std::vector<Point>& points) {
  double best = HUGE_VAL;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) best = std::min(best, distanceToSegment(x, y, points[i], points[i + 1]));
  return best;
}

// Inside the band along a → b, `width` wide, reaching `before` beyond a and
// `after` beyond b.
bool insideBand(double x, double y, Point a, Point b, double width, double before, double after) {
  const double length = std::hypot(b.x - a.x, b.y - a.y);
  const double ux = (b.x - a.x) / length, uy = (b.y - a.y) / length;
  const double along = (x - a.x) * ux + (y - a.y) * uy;
  const double across = -(x - a.x) * uy + (y - a.y) * ux;
  return std::abs(across) <= width / 2 && along >= -before && along <= length + after;
}

// Within `half` of the ellipse of radii a, b about `c`: the nearest point
// of the ellipse by Newton's method from the point's own angle.
bool nearEllipse(double x, double y, Point c, double a, double b, double half) {
  const double dx = x - c.x, dy = y - c.y;
  const double outer = (dx / (a + half + 1)) * (dx / (a + half + 1)) + (dy / (b + half + 1)) * (dy / (b + half + 1));
  const double inner = (dx / (a - half - 1)) * (dx / (a - half - 1)) + (dy / (b - half - 1)) * (dy / (b - half - 1));
  if (outer > 1 || inner < 1) return false;
  double t = std::atan2(dy * a, dx * b);
  for (int i = 0; i < 8; ++i) {
    const double ex = a * std::cos(t) - dx, ey = b * std::sin(t) - dy;
    const double tx = -a * std::sin(t), ty = b * std::cos(t);
    const double f = ex * tx + ey * ty;
    const double slope = tx * tx + ty * ty + ex * (-a * std::cos(t)) + ey * (-b * std::sin(t));
    t -= f / slope;
  }
  return std::hypot(a * std::cos(t) - dx, b * std::sin(t) - dy) <= half;
}

struct StrokeCase {
  std::string name;
  Path path;
  StrokeStyle style;
  std::function<bool(double, double)> inside;
};

StrokeStyle round(double width) { return {width, StrokeStyle::Cap::round, StrokeStyle::Join::round, 10}; }

std::vector<StrokeCase> strokeCases() {
  std::vector<StrokeCase> cases;
  for (const double width : {0.5, 1.0, 2.0, 4.0}) {
    for (const double angle : {width < 1.5 ? 0.0 : pi / 2, width < 1.5 ? 2.2 : 0.3}) {
      const Point a{24.3 - 15 * std::cos(angle), 23.8 - 15 * std::sin(angle)};
      const Point b{24.3 + 12 * std::cos(angle), 23.8 + 12 * std::sin(angle)};
      cases.push_back({"round caps " + std::to_string(width) + " at " + std::to_string(angle), Path::line(a, b),
                       round(width), [=](double x, double y) { return distanceToSegment(x, y, a, b) <= width / 2; }});
    }
  }
  const std::vector<Point> zigzag{{5.2, 30.1}, {14.7, 9.3}, {22.1, 36.8}, {31.6, 12.2}, {42.3, 25.4}};
  cases.push_back({"round joins", Path::lines(zigzag), round(3.1),
                   [=](double x, double y) { return distanceToPolyline(x, y, zigzag) <= 1.55; }});
  const Point c{24.2, 23.7};
  cases.push_back({"closed ellipse", Path::ellipse({c.x - 15.3, c.y - 9.4, 30.6, 18.8}), round(2.2),
                   [=](double x, double y) { return nearEllipse(x, y, c, 15.3, 9.4, 1.1); }});
  cases.push_back({"closed ellipse, hairline", Path::ellipse({c.x - 15.3, c.y - 9.4, 30.6, 18.8}), round(0.6),
                   [=](double x, double y) { return nearEllipse(x, y, c, 15.3, 9.4, 0.3); }});
  const Point a{6.4, 31.2}, b{39.9, 14.3};
  cases.push_back({"butt caps", Path::line(a, b), {2.7, StrokeStyle::Cap::butt},
                   [=](double x, double y) { return insideBand(x, y, a, b, 2.7, 0, 0); }});
  cases.push_back({"square caps", Path::line(a, b), {2.7, StrokeStyle::Cap::square},
                   [=](double x, double y) { return insideBand(x, y, a, b, 2.7, 1.35, 1.35); }});
  const Point p{8.3, 10.6}, corner{36.2, 10.6}, q{36.2, 39.1};
  cases.push_back({"miter join", Path::lines({p, corner, q}), {4.2, StrokeStyle::Cap::butt, StrokeStyle::Join::miter},
                   [=](double x, double y) {
                     return insideBand(x, y, p, corner, 4.2, 0, 2.1) || insideBand(x, y, corner, q, 4.2, 2.1, 0);
                   }});
  cases.push_back({"bevel join", Path::lines({p, corner, q}), {4.2, StrokeStyle::Cap::butt, StrokeStyle::Join::bevel},
                   [=](double x, double y) {
                     // The corner's outer triangle: beyond neither band, within the bevel's line.
                     const bool triangle = x >= corner.x && y <= corner.y && (x - corner.x) + (corner.y - y) <= 2.1;
                     return insideBand(x, y, p, corner, 4.2, 0, 0) || insideBand(x, y, corner, q, 4.2, 0, 0) || triangle;
                   }});
  return cases;
}

void drawStroke(const PixelCanvas& canvas, const Path& path, const StrokeStyle& style) {
  FlatPath centre, outline;
  ASSERT_TRUE(flattenPath(path, {}, flatness, centre));
  ASSERT_TRUE(strokeOutline(centre, style, flatness, outline));
  fillPolygons(canvas, outline, FillItem::Rule::nonZero, tint);
}

// Where the pieces of one stroke overlap up to its edge (segments shorter
// than the stroke is wide, parts that cross), area counted twice and area
// outside meet inside a pixel, and a sum of areas is off there, as the
// toolkit's own is: such strokes are held against the toolkit instead
// (QPainterRendererTests). These are not.
TEST(StrokeOutline, StrokesCoverPixelsAsFineSamplingDoes) {
  for (const auto& shape : strokeCases()) {
    const Rect bounds = shape.path.bounds().insetBy(-shape.style.width - 1, -shape.style.width - 1);
    const std::vector<double> coverage =
        sampled::coverage(side, shape.inside, static_cast<int>(bounds.minX()), static_cast<int>(bounds.minY()),
                          static_cast<int>(bounds.maxX()), static_cast<int>(bounds.maxY()));
    for (const bool filled : {false, true}) {
      SCOPED_TRACE(shape.name + (filled ? " over colour" : " over nothing"));
      const sampled::Canvas below = sampled::background(side, filled);
      sampled::Canvas drawn = below;
      drawStroke(drawn.whole(), shape.path, shape.style);
      const auto d = sampled::against(drawn, below, coverage, tint);
      // A level of rounding (coverage to a level, then each channel), a
      // level and a half of sampling (an edge between two samples 1/64
      // apart), and arcs and curves cut into chords that stray a fiftieth
      // of a pixel. A thin stroke's pixels are all partly covered, and
      // each carries some of that.
      EXPECT_LE(d.worst, 4) << "at " << d.worstX << "," << d.worstY;
      EXPECT_LE(d.mean, 1.2);
    }
  }
}

// Past the miter limit a miter join is cut off as a bevel.
TEST(StrokeOutline, AMiterPastItsLimitIsABevel) {
  const Path sharp = Path::lines({{6.5, 30.2}, {40.3, 24.1}, {7.1, 17.6}});
  sampled::Canvas mitered = sampled::background(side, false), bevelled = mitered, long_ = mitered;
  drawStroke(mitered.whole(), sharp, {3, StrokeStyle::Cap::butt, StrokeStyle::Join::miter, 2});
  drawStroke(bevelled.whole(), sharp, {3, StrokeStyle::Cap::butt, StrokeStyle::Join::bevel, 2});
  drawStroke(long_.whole(), sharp, {3, StrokeStyle::Cap::butt, StrokeStyle::Join::miter, 10});
  EXPECT_EQ(mitered.pixels, bevelled.pixels);
  EXPECT_NE(long_.pixels, bevelled.pixels);
  // The long miter's point reaches well beyond the corner.
  EXPECT_NE(long_.pixels[24 * side + 45], 0u);
  EXPECT_EQ(bevelled.pixels[24 * side + 45], 0u);
}

// A step so short that it has no direction (here so near the origin that
// its length squared is nothing), inside a part or closing it, is passed
// over: the stroke is drawn as it is without it, with every cap and join.
TEST(StrokeOutline, AStepTooShortForADirectionIsPassedOver) {
  const Point a{0, 0}, b{20.5, 30.2}, c{40.3, 6.1}, hair{1e-200, -1e-200};
  Path closedPlain = Path::lines({a, b, c});
  closedPlain.close();
  Path closedHair = Path::lines({a, b, c, hair});
  closedHair.close();
  const std::pair<Path, Path> cases[] = {{Path::lines({a, b, c}), Path::lines({a, hair, b, c})},
                                         {closedPlain, closedHair}};
  const sampled::Canvas below = sampled::background(side, false);
  for (const auto& [plain, withHair] : cases) {
    for (const auto cap : {StrokeStyle::Cap::butt, StrokeStyle::Cap::round, StrokeStyle::Cap::square}) {
      for (const auto join : {StrokeStyle::Join::miter, StrokeStyle::Join::round, StrokeStyle::Join::bevel}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(cap)) + " " + std::to_string(static_cast<int>(join)));
        sampled::Canvas expected = below, drawn = below;
        drawStroke(expected.whole(), plain, {3, cap, join});
        drawStroke(drawn.whole(), withHair, {3, cap, join});
        EXPECT_NE(expected.pixels, below.pixels);
        EXPECT_EQ(drawn.pixels, expected.pixels);
      }
    }
  }
}

// Widths that cannot be drawn and parts of a single point are left to the
// toolkit; an empty path has an empty outline.
TEST(StrokeOutline, WhatItCannotDrawIsRefused) {
  FlatPath centre, outline;
  ASSERT_TRUE(flattenPath(Path::line({1, 1}, {9, 9}), {}, flatness, centre));
  for (const double width : {0.0, -1.0, std::nan(""), HUGE_VAL}) {
    EXPECT_FALSE(strokeOutline(centre, {width, StrokeStyle::Cap::round}, flatness, outline)) << width;
  }
  Path dot;
  dot.moveTo({4, 4});
  dot.lineTo({4, 4});
  ASSERT_TRUE(flattenPath(dot, {}, flatness, centre));
  EXPECT_FALSE(strokeOutline(centre, round(2), flatness, outline));
  ASSERT_TRUE(flattenPath(Path{}, {}, flatness, centre));
  ASSERT_TRUE(strokeOutline(centre, round(2), flatness, outline));
  EXPECT_TRUE(outline.points.empty());
}

}  // namespace
}  // namespace platform
