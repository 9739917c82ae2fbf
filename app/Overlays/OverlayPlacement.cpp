/*
 * Places the overlay in two steps: first by placement and corner, then by clamping both
 * coordinates into the margins of the visible frame.
 */
#include "app/Overlays/OverlayPlacement.h"

#include <algorithm>

namespace tolvane {

platform::Point overlayOrigin(const platform::Rect& vf, double safeAreaTop, platform::Size size,
                              HUDPlacement placement, HUDCorner corner, double m) {
  // By default the overlay sits at bottom centre: centred horizontally, one margin above the
  // frame's bottom.
  double x = vf.midX() - size.width / 2;
  double y = vf.minY() + m;
  if (placement == HUDPlacement::corner) {
    const bool left = corner == HUDCorner::topLeft || corner == HUDCorner::bottomLeft;
    const bool top = corner == HUDCorner::topLeft || corner == HUDCorner::topRight;
    x = left ? vf.minX() + m : vf.maxX() - size.width - m;
    y = top ? vf.maxY() - size.height - m - safeAreaTop : vf.minY() + m;
  }
  // The upper bound never drops below the lower one, so an oversized panel lands at the left
  // margin. Example: a frame spanning 0 to 300, a width of 400 and m = 14 give an upper bound of
  // max(14, −114) = 14, so x = 14.
  x = std::min(std::max(vf.minX() + m, vf.maxX() - size.width - m), std::max(x, vf.minX() + m));
  y = std::min(std::max(vf.minY() + m, vf.maxY() - size.height - m), std::max(y, vf.minY() + m));
  return {x, y};
}

}  // namespace tolvane
