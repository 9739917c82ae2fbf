// Polygons filled by exact area, held against the same polygons sampled
// finely inside every pixel.

#include "platform/graphics/AreaCoverage.h"

#include "tests/platform/graphics/SampledCoverage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace platform {
namespace {

constexpr int side = 48;
constexpr std::uint32_t tint = 0xCCCC9F5C;  // (1, 0.78, 0.46) at 0.8, premultiplied
constexpr double pi = std::numbers::pi;

using Contour = std::vector<Point>;

FlatPath polygonsOf(const std::vector<Contour>& contours) {
  FlatPath path;
  for (const auto& contour : contours) {
    path.points.insert(path.points.end(), contour.begin(), contour.end());
    path.parts.push_back({static_cast<std::uint32_t>(path.points.size()), true});
  }
  return path;
}

// How many times the contours wind about (x, y), counted with their turn.
int winding(const std::vector<Contour>& contours, double x, double y) {
  int total = 0;
  for (const auto& contour : contours) {
    for (std::size_t i = 0; i < contour.size(); ++i) {
      const Point a = contour[i], b = contour[(i + 1) % contour.size()];
      if ((a.y <= y) == (b.y <= y)) continue;
      const double crossX = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
      if (crossX > x) total += b.y > a.y ? 1 : -1;
    }
  }
  return total;
}

bool insideBy(const std::vector<Contour>& contours, FillItem::Rule rule, double x, double y) {
  const int w = winding(contours, x, y);
  return rule == FillItem::Rule::nonZero ? w != 0 : w % 2 != 0;
}

// The points where two edges of the contours cross.
std::vector<Point> crossings(const std::vector<Contour>& contours) {
  std::vector<std::pair<Point, Point>> edges;
  for (const auto& contour : contours) {
    for (std::size_t i = 0; i < contour.size(); ++i) edges.push_back({contour[i], contour[(i + 1) % contour.size()]});
  }
  std::vector<Point> result;
  for (std::size_t i = 0; i < edges.size(); ++i) {
    for (std::size_t j = i + 1; j < edges.size(); ++j) {
      const auto [a, b] = edges[i];
      const auto [c, d] = edges[j];
      const double denominator = (b.x - a.x) * (d.y - c.y) - (b.y - a.y) * (d.x - c.x);
      if (std::abs(denominator) < 1e-12) continue;
      const double t = ((c.x - a.x) * (d.y - c.y) - (c.y - a.y) * (d.x - c.x)) / denominator;
      const double u = ((c.x - a.x) * (b.y - a.y) - (c.y - a.y) * (b.x - a.x)) / denominator;
      if (t > 1e-9 && t < 1 - 1e-9 && u > 1e-9 && u < 1 - 1e-9) result.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
    }
  }
  return result;
}

struct PolygonCase {
  std::string name;
  std::vector<Contour> contours;
  FillItem::Rule rule = FillItem::Rule::nonZero;
};

Contour regular(Point centre, double radius, int corners, int stride = 1, double turn = -pi / 2) {
  Contour result;
  for (int i = 0; i < corners; ++i) {
    const double angle = turn + i * stride * 2 * pi / corners;
    result.push_back({centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)});
  }
  return result;
}

std::vector<PolygonCase> polygonCases() {
  const Point c{23.6, 24.3};
  const Contour square{{8.3, 9.1}, {39.7, 9.1}, {39.7, 38.6}, {8.3, 38.6}};
  const Contour innerSame{{17.2, 17.5}, {30.4, 17.5}, {30.4, 29.9}, {17.2, 29.9}};
  const Contour innerReversed(innerSame.rbegin(), innerSame.rend());
  std::vector<PolygonCase> cases{
      {"triangle", {{{5.3, 40.2}, {22.7, 4.9}, {41.1, 33.3}}}},
      {"pentagon", {regular(c, 6.8, 5)}},
      {"pentagon turned the other way", {regular(c, 6.8, 5, -1)}},
      {"chevron (concave)", {{{6.2, 8.4}, {40.9, 23.1}, {6.2, 39.5}, {17.3, 23.1}}}},
      {"comb (concave, many rows)", {{{4.5, 40.5}, {4.5, 6.2}, {12.4, 30.1}, {20.7, 6.2}, {28.1, 30.1}, {36.6, 6.2}, {43.3, 40.5}}}},
      {"star, nonzero", {regular(c, 18.4, 5, 2)}, FillItem::Rule::nonZero},
      {"star, even-odd", {regular(c, 18.4, 5, 2)}, FillItem::Rule::evenOdd},
      {"bow tie, nonzero", {{{6.5, 8.5}, {40.5, 38.5}, {40.5, 8.5}, {6.5, 38.5}}}, FillItem::Rule::nonZero},
      {"bow tie, even-odd", {{{6.5, 8.5}, {40.5, 38.5}, {40.5, 8.5}, {6.5, 38.5}}}, FillItem::Rule::evenOdd},
      {"square with a hole, nonzero", {square, innerReversed}, FillItem::Rule::nonZero},
      {"square over a square, nonzero", {square, innerSame}, FillItem::Rule::nonZero},
      {"square with a hole, even-odd", {square, innerSame}, FillItem::Rule::evenOdd},
      {"tiny triangle inside a pixel", {{{20.2, 20.1}, {20.8, 20.3}, {20.4, 20.7}}}},
      {"tiny triangle across pixels", {{{19.8, 19.7}, {20.6, 20.1}, {19.9, 20.5}}}},
      {"sliver 0.15 wide", {{{5.1, 10.2}, {42.3, 30.8}, {42.3, 30.95}, {5.1, 10.35}}}},
      {"upright sliver 13/64 wide", {{{21.40625, 3.3}, {21.609375, 3.3}, {21.609375, 44.1}, {21.40625, 44.1}}}},
      {"level sliver 7/64 tall", {{{3.3, 21.453125}, {44.8, 21.453125}, {44.8, 21.5625}, {3.3, 21.5625}}}},
      {"off the canvas on every side", {{{-9.4, 12.2}, {24.1, -13.6}, {60.3, 18.8}, {30.2, 61.7}}}},
      {"wholly off the canvas", {{{-30, 5}, {-2, 5}, {-2, 30}}}},
  };
  return cases;
}

TEST(AreaCoverage, PolygonsCoverPixelsAsFineSamplingDoes) {
  for (const auto& shape : polygonCases()) {
    const auto inside = [&](double x, double y) { return insideBy(shape.contours, shape.rule, x, y); };
    const std::vector<double> coverage = sampled::coverage(side, inside);
    // Where two edges cross, a pixel can hold both counted-twice and
    // uncovered area (or opposite turns), which a sum of signed areas
    // cannot tell apart from its share: those few pixels are held against
    // the toolkit instead (QPainterRendererTests).
    const std::vector<Point> crossed = crossings(shape.contours);
    auto atCrossing = [&](int x, int y) {
      for (const Point p : crossed) {
        if (p.x >= x - 1e-9 && p.x <= x + 1 + 1e-9 && p.y >= y - 1e-9 && p.y <= y + 1 + 1e-9) return true;
      }
      return false;
    };
    for (const bool filled : {false, true}) {
      SCOPED_TRACE(shape.name + (filled ? " over colour" : " over nothing"));
      const sampled::Canvas below = sampled::background(side, filled);
      sampled::Canvas drawn = below;
      fillPolygons(drawn.whole(), polygonsOf(shape.contours), shape.rule, tint);
      const auto d = sampled::against(drawn, below, coverage, tint, atCrossing);
      // Rounding to levels, and a level or two of sampling (64 samples
      // across a pixel are 1/64 of a pixel apart). Slivers have edges
      // on the samples' grid, so that sampling does not blur them.
      EXPECT_LE(d.worst, 2) << "at " << d.worstX << "," << d.worstY;
      EXPECT_LE(d.mean, 0.5);
    }
  }
}

// A clip (a rectangle of the region being repainted) changes nothing
// outside it, and inside it the pixels the whole drawing gives, though
// edges cross its sides.
TEST(AreaCoverage, NothingChangesOutsideTheCanvasClip) {
  for (const auto& shape : polygonCases()) {
    SCOPED_TRACE(shape.name);
    const sampled::Canvas below = sampled::background(side, true);
    sampled::Canvas whole = below, clipped = below;
    fillPolygons(whole.whole(), polygonsOf(shape.contours), shape.rule, tint);
    fillPolygons({clipped.pixels.data(), side, 13, 17, 31, 36}, polygonsOf(shape.contours), shape.rule, tint);
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * side + x;
        if (x >= 13 && x < 31 && y >= 17 && y < 36) {
          for (int shift = 0; shift < 32; shift += 8) {
            // The same areas summed from another corner round apart by a level at most.
            ASSERT_NEAR((clipped.pixels[i] >> shift) & 0xFF, (whole.pixels[i] >> shift) & 0xFF, 1) << x << "," << y;
          }
        } else {
          ASSERT_EQ(clipped.pixels[i], below.pixels[i]) << x << "," << y;
        }
      }
    }
  }
}

// Points far beyond the canvas, a polygon with nothing in it, points that
// are not finite: nothing is drawn and nothing breaks.
TEST(AreaCoverage, DegenerateAndFarPolygonsDrawNothingOrOnlyWhatIsInside) {
  const sampled::Canvas below = sampled::background(side, true);
  for (const auto& contours : std::vector<std::vector<Contour>>{
           {},
           {{{3, 3}}},
           {{{3, 3}, {30, 30}}},
           {{{1e200, 1e200}, {1e200 + 1e190, 1e200}, {1e200, -1e200}}},
           {{{-1e300, 4}, {-1e300, 9}, {-1e299, 9}}},
           {{{5, 5}, {std::nan(""), 20}, {20, 20}}},
           {{{5, 5}, {HUGE_VAL, 20}, {20, 20}}},
       }) {
    sampled::Canvas drawn = below;
    fillPolygons(drawn.whole(), polygonsOf(contours), FillItem::Rule::nonZero, tint);
    EXPECT_EQ(drawn.pixels, below.pixels);
  }
  // A polygon reaching a little past the canvas at large but finite
  // coordinates still covers what lies inside.
  sampled::Canvas drawn = sampled::background(side, false);
  fillPolygons(drawn.whole(), polygonsOf({{{-1e6, -1e6}, {1e6, -1e6}, {1e6, 1e6}, {-1e6, 1e6}}}), FillItem::Rule::nonZero,
               tint);
  EXPECT_EQ(drawn.pixels[0], tint);
  EXPECT_EQ(drawn.pixels.back(), tint);
}

}  // namespace
}  // namespace platform
