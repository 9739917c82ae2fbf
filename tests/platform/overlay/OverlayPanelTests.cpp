// Panel frames the window system can take.

#include "platform/overlay/OverlayPanel.h"
#include "platform/overlay/RecordingOverlayPanel.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace platform {
namespace {

TEST(OverlayPanelTest, FramesAreClampedToFiniteAndAtLeastOnePoint) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    Rect frame;
    Rect expected;
  };
  const std::vector<Case> cases = {
      {{10, 20, 300, 40}, {10, 20, 300, 40}},
      {{10, 20, 0.5, 40}, {10, 20, 1, 40}},
      {{10, 20, 300, 0}, {10, 20, 300, 1}},
      {{10, 20, -5, -5}, {10, 20, 1, 1}},
      {{nan, inf, 300, 40}, {0, 0, 300, 40}},
      {{10, 20, nan, inf}, {10, 20, 1, 1}},
      {{-50.5, -10, 1, 1}, {-50.5, -10, 1, 1}},
  };
  // Width or height below 1, zero, negative, NaN or infinite becomes 1; a non-finite origin
  // becomes 0; a negative finite origin is kept as given.
  for (const auto& c : cases) EXPECT_EQ(clampedPanelFrame(c.frame), c.expected);
}

TEST(OverlayPanelTest, RecordingPanelKeepsWhatItIsTold) {
  RecordingOverlayPanel panel;
  // setFrame applies the same clamp as clampedPanelFrame.
  panel.setFrame({0, 0, 0, 0});
  EXPECT_EQ(panel.frame(), (Rect{0, 0, 1, 1}));
  // Alpha is clamped to [0, 1], and NaN becomes 0.
  panel.setAlpha(1.7);
  EXPECT_EQ(panel.alpha(), 1);
  panel.setAlpha(std::nan(""));
  EXPECT_EQ(panel.alpha(), 0);
  panel.orderFront();
  EXPECT_TRUE(panel.isVisible());
  // Every call is counted, including a repeat with the same radius.
  panel.setBackdropBlur(12);
  panel.setBackdropBlur(12);
  EXPECT_EQ(panel.blurHintsSet, 2);
  panel.orderOut();
  EXPECT_FALSE(panel.isVisible());
}

}  // namespace
}  // namespace platform
