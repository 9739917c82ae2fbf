// The rim's drawing: a one-point ring inset by half a point with the rim
// gradient from the top edge to the bottom edge.

#include "TolvaneKit/Glass/GlassEdgeHighlightView.h"

#include "tests/support/QtOffscreen.h"

#include <gtest/gtest.h>

namespace tolvane::kit {
namespace {

using platform::Color;

TEST(GlassEdgeHighlightViewTest, RingIsInsetByHalfAPointWithTheRimGradient) {
  const auto list = GlassEdgeHighlightView::drawing({200, 80}, 12);
  ASSERT_EQ(list.items().size(), 1u);
  const auto& ring = std::get<platform::StrokeItem>(list.items()[0].value);
  EXPECT_EQ(ring.path, platform::Path::roundedRect({0.5, 0.5, 199, 79}, 12));
  EXPECT_EQ(ring.style.width, 1);
  const auto& gradient = std::get<platform::LinearGradient>(ring.paint);
  EXPECT_EQ(gradient.start, (platform::Point{0, 0}));
  EXPECT_EQ(gradient.end, (platform::Point{0, 80}));
  const std::vector<platform::GradientStop> stops = {
      {0, Color::white(0.65)}, {0.35, Color::white(0.05)}, {0.75, Color::white(0)}, {1, Color::white(0.14)}};
  EXPECT_EQ(gradient.stops, stops);
}

TEST(GlassEdgeHighlightViewTest, RadiusAboveHalfIsDrawnAsHalf) {
  // The capsule of a 40-high panel at radius 20: the inset rectangle is 39 high.
  const auto list = GlassEdgeHighlightView::drawing({120, 40}, 20);
  const auto& ring = std::get<platform::StrokeItem>(list.items()[0].value);
  EXPECT_EQ(ring.path, platform::Path::roundedRect({0.5, 0.5, 119, 39}, 19.5));
}

TEST(GlassEdgeHighlightViewTest, IgnoresTheMouseAndDefaultsToTheKitRadius) {
  test::ensureOffscreenApplication();
  GlassEdgeHighlightView view;
  EXPECT_TRUE(view.testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_EQ(view.cornerRadius(), 12);
  view.setCornerRadius(30);
  EXPECT_EQ(view.cornerRadius(), 30);
}

}  // namespace
}  // namespace tolvane::kit
