/*
 * Tests overlayOrigin, which places a panel of a given size inside the visible frame with a top
 * inset, a placement and a corner. The frame's y grows upward from its bottom edge at 30, and
 * every case keeps a 14-point margin: bottom placements sit at y = 44 and top corners at frame top
 * − height − 14 − inset. A panel too big for the frame is held at the left and bottom margins.
 */
#include "app/Overlays/OverlayPlacement.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

// A 1440 × 900 screen whose desktop panel takes the bottom 30 points.
const platform::Rect vf{0, 30, 1440, 870};

TEST(OverlayPlacement, EveryPlacementKeepsTheMarginInsideTheVisibleFrame) {
  struct Row {
    HUDPlacement placement;
    HUDCorner corner;
    platform::Point expected;
  };
  // Bottom centre ignores the corner: x = (1440 − 400) / 2 = 520; right corners take x = 1440 −
  // 400 − 14 = 1026.
  for (const Row& row : {Row{HUDPlacement::bottomCenter, HUDCorner::topLeft, {520, 44}},
                         Row{HUDPlacement::corner, HUDCorner::topLeft, {14, 900 - 60 - 14 - 8}},
                         Row{HUDPlacement::corner, HUDCorner::topRight, {1026, 900 - 60 - 14 - 8}},
                         Row{HUDPlacement::corner, HUDCorner::bottomLeft, {14, 44}},
                         Row{HUDPlacement::corner, HUDCorner::bottomRight, {1026, 44}}}) {
    SCOPED_TRACE(static_cast<int>(row.corner));
    EXPECT_EQ(overlayOrigin(vf, 8, {400, 60}, row.placement, row.corner), row.expected);
  }
}

TEST(OverlayPlacement, APanelLargerThanTheFrameSitsAtTheLeftAndBottomMargins) {
  for (auto placement : {HUDPlacement::bottomCenter, HUDPlacement::corner}) {
    for (auto corner : {HUDCorner::topLeft, HUDCorner::topRight, HUDCorner::bottomLeft, HUDCorner::bottomRight}) {
      // Too wide and too tall: both axes fall back to the margins.
      EXPECT_EQ(overlayOrigin(vf, 0, {1500, 1000}, placement, corner), (platform::Point{14, 44}));
      // Only too wide: the height still follows the corner.
      const auto origin = overlayOrigin(vf, 0, {1500, 60}, placement, corner);
      EXPECT_EQ(origin.x, 14);
      const bool top = placement == HUDPlacement::corner && (corner == HUDCorner::topLeft || corner == HUDCorner::topRight);
      // With no inset a top corner sits at 900 − 60 − 14 = 826.
      EXPECT_EQ(origin.y, top ? 826 : 44);
    }
  }
}

TEST(OverlayPlacement, ATopInsetNeverPushesThePanelBelowTheBottomMargin) {
  // An inset of 900 would give 900 − 60 − 14 − 900 = −74, so y is held at the bottom margin, 44.
  EXPECT_EQ(overlayOrigin(vf, 900, {400, 60}, HUDPlacement::corner, HUDCorner::topLeft), (platform::Point{14, 44}));
}

}  // namespace
}  // namespace tolvane
