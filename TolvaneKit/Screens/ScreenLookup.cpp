/*
 * Picks screens by focused window, pointer or list order, and tests a frame's visibility, all over
 * the list platform::Screens gives on each call; every point test goes through mouseInRect's edge
 * rule.
 */
#include "TolvaneKit/Screens/ScreenLookup.h"

namespace tolvane::kit::ScreenLookup {

bool mouseInRect(const platform::Point& point, const platform::Rect& rect) {
  return point.x >= rect.minX() && point.x < rect.maxX() && point.y > rect.minY() && point.y <= rect.maxY();
}

std::optional<platform::ScreenInfo> primary(platform::Screens& screens) {
  auto list = screens.screens();
  if (list.empty()) return std::nullopt;
  // The first screen listed is taken as primary.
  return list.front();
}

std::optional<platform::ScreenInfo> withCursor(platform::Screens& screens) {
  const platform::Point pointer = screens.pointerLocation();
  for (auto& screen : screens.screens()) {
    // The first screen holding the pointer wins.
    if (mouseInRect(pointer, screen.frame)) return screen;
  }
  return std::nullopt;
}

std::optional<platform::ScreenInfo> withFocusedWindow(platform::Screens& screens, platform::DesktopWindows& windows,
                                                       platform::Permissions& permissions) {
  const auto list = screens.screens();
  if (list.size() < 2) return std::nullopt;
  if (!permissions.isAccessibilityTrusted()) return std::nullopt;
  const auto window = windows.activeWindow();
  if (!window) return std::nullopt;
  const platform::Rect& r = window->frame;
  // Written as !(x > 0) so NaN sizes fail along with zero and negative ones.
  if (!(r.width > 0) || !(r.height > 0)) return std::nullopt;

  const double H = list.front().frame.height;
  // Flips y with the primary's height: with H = 1080, a centre 200 down from the top lands at y
  // 880.
  const platform::Point center{r.midX(), H - r.midY()};
  for (const auto& screen : list) {
    if (mouseInRect(center, screen.frame)) return screen;
  }
  // The same flip for the frame: a window spanning 100 to 300 down becomes y 780 to 980.
  const platform::Rect global{r.minX(), H - r.maxY(), r.width, r.height};
  std::optional<platform::ScreenInfo> best;
  double bestArea = 0;
  for (const auto& screen : list) {
    if (!screen.frame.intersects(global)) continue;
    const double area = screen.frame.intersection(global).area();
    // Strict > keeps the earlier screen on a tie.
    if (!best || area > bestArea) {
      best = screen;
      bestArea = area;
    }
  }
  return best;
}

bool frameIsVisible(platform::Screens& screens, const platform::Rect& frame, double minVisible) {
  const double area = frame.width * frame.height;
  if (!(area > 0)) return false;
  for (const auto& screen : screens.screens()) {
    if (!screen.frame.intersects(frame)) continue;
    // Each screen is judged alone: a frame split 30% and 30% across two screens fails at the
    // default 0.4.
    if (minVisible <= screen.frame.intersection(frame).area() / area) return true;
  }
  return false;
}

std::optional<std::uint32_t> displayID(const platform::ScreenInfo& screen) { return screen.outputNumber; }

}  // namespace tolvane::kit::ScreenLookup
