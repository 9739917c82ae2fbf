/*
 * Clamps panel frames to values a window system takes, and gives displayChanging its default of
 * repainting the whole panel.
 */
#include "platform/overlay/OverlayPanel.h"

#include <cmath>

namespace platform {

Rect clampedPanelFrame(const Rect& frame) {
  auto origin = [](double v) { return std::isfinite(v) ? v : 0.0; };
  // NaN, infinity or 0.4 become 1, while 2.5 stays 2.5.
  auto length = [](double v) { return std::isfinite(v) && v >= 1 ? v : 1.0; };
  return {origin(frame.x), origin(frame.y), length(frame.width), length(frame.height)};
}

void OverlayPanel::displayChanging(DisplayList drawing, const Rect&) { display(std::move(drawing)); }

}  // namespace platform
