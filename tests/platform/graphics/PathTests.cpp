// Paths: bounds and the rounded rectangle's radius limits.

#include "platform/graphics/Path.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(PathTest, BoundsHoldEveryPoint) {
  EXPECT_EQ(Path().bounds(), Rect{});
  EXPECT_EQ(Path::line({3, 4}, {10, -2}).bounds(), (Rect{3, -2, 7, 6}));
  EXPECT_EQ(Path::ellipse({10, 20, 30, 40}).bounds(), (Rect{10, 20, 30, 40}));
}

TEST(PathTest, RoundedRectRadiusIsLimitedToHalfTheShorterSide) {
  EXPECT_EQ(Path::roundedRect({0, 0, 100, 40}, 35), Path::roundedRect({0, 0, 100, 40}, 20));
  EXPECT_EQ(Path::roundedRect({0, 0, 100, 40}, -4), Path::rect({0, 0, 100, 40}));
  EXPECT_NE(Path::roundedRect({0, 0, 100, 40}, 19), Path::roundedRect({0, 0, 100, 40}, 20));
  // A capsule: straight edges only along the long side.
  const auto capsule = Path::roundedRect({0, 0, 100, 40}, 20);
  EXPECT_EQ(capsule.bounds(), (Rect{0, 0, 100, 40}));
  EXPECT_EQ(capsule.elements().front().points[0], (Point{20, 0}));
}

}  // namespace
}  // namespace platform
