#pragma once
// Where the transcript panel and the failure notice sit inside a screen's
// visible frame (global y-up points): bottom centre or a corner, a margin
// inside the frame (and below the top inset in a top corner), clamped so
// that a panel wider or taller than the frame less both margins sits at the
// left or bottom margin.

#include "app/Core/HUDCorner.h"
#include "app/Core/HUDPlacement.h"
#include "platform/graphics/Geometry.h"

namespace tolvane {

platform::Point overlayOrigin(const platform::Rect& visibleFrame, double safeAreaTop, platform::Size size,
                              HUDPlacement placement, HUDCorner corner, double margin = 14);

}  // namespace tolvane
