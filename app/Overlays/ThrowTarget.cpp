/*
 * Finds the window a throw should land in and the screen that shows it. resolve reads the
 * accessibility focused window and the window list's frontmost window of the same process, in that
 * order. It turns each from top-left frames into y-up rectangles using the first screen's height.
 * It returns the first candidate that passes ThrowFlight's trust test and falls on some screen,
 * tagged with its source. Nothing is kept between calls.
 */
#include "app/Overlays/ThrowTarget.h"

#include "TolvaneKit/Screens/ScreenLookup.h"
#include "app/Overlays/ThrowFlight.h"

namespace tolvane::ThrowTarget {

namespace {

// A desktop number that onDesktop treats as matching any desktop.
constexpr std::uint32_t everyDesktop = 0xFFFFFFFF;

bool onDesktop(const platform::DesktopWindow& window, std::optional<std::uint32_t> current) {
  // An unknown desktop on either side, or the all-desktops value on either side, counts as a
  // match. Only two concrete, different desktop numbers exclude a window.
  if (!window.desktop || *window.desktop == everyDesktop || !current || *current == everyDesktop) return true;
  return *window.desktop == *current;
}

}  // namespace

std::string name(Source source) {
  return source == Source::accessibility ? "AXFocusedWindow" : "CGWindowList";
}

std::optional<Source> sourceNamed(const std::string& text) {
  if (text == "AXFocusedWindow") return Source::accessibility;
  if (text == "CGWindowList") return Source::windowList;
  return std::nullopt;
}

std::optional<platform::Rect> focusedWindowFrame(platform::DesktopWindows& windows,
                                                 platform::Permissions& permissions) {
  if (!permissions.isAccessibilityTrusted()) return std::nullopt;
  const auto window = windows.activeWindow();
  if (!window) return std::nullopt;
  return window->frame;
}

std::optional<platform::Rect> frontmostWindowBounds(platform::DesktopWindows& windows) {
  const auto active = windows.activeWindow();
  if (!active || !active->pid) return std::nullopt;
  // The first qualifying window from front to back wins. A small window above the main one fails
  // the size test, so the larger window beneath it is taken.
  for (const auto& window : windows.windowsFrontToBack()) {
    if (window.pid != active->pid || window.type != "normal" || !window.mapped) continue;
    if (!onDesktop(window, active->desktop)) continue;
    const platform::Rect& r = window.frame;
    // The negated >= tests also reject NaN widths and heights, because every comparison with NaN
    // is false.
    if (!(r.width >= ThrowFlight::minTargetSize.width) || !(r.height >= ThrowFlight::minTargetSize.height)) continue;
    return r;
  }
  return std::nullopt;
}

std::optional<platform::ScreenInfo> screen(const platform::Rect& rect,
                                           const std::vector<platform::ScreenInfo>& screens) {
  if (rect.isEmpty()) return std::nullopt;
  // A screen that contains the centre wins outright, in list order, before overlap is considered
  // at all.
  for (const auto& candidate : screens) {
    if (kit::ScreenLookup::mouseInRect(rect.center(), candidate.frame)) return candidate;
  }
  std::optional<platform::ScreenInfo> best;
  double bestArea = 0;
  for (const auto& candidate : screens) {
    if (!candidate.frame.intersects(rect)) continue;
    const double area = candidate.frame.intersection(rect).area();
    // The strict > keeps the earlier screen when two overlaps are equal. If no screen intersects
    // the rectangle, best stays empty.
    if (!best || area > bestArea) {
      best = candidate;
      bestArea = area;
    }
  }
  return best;
}

std::optional<Resolved> resolve(platform::Screens& screens, platform::DesktopWindows& windows,
                                platform::Permissions& permissions) {
  const auto list = screens.screens();
  if (list.empty()) return std::nullopt;
  // Window frames are measured from the top of the first screen in the list, so its height is the
  // flip axis for every frame.
  const double H = list.front().frame.height;
  std::vector<platform::Rect> frames;
  frames.reserve(list.size());
  for (const auto& s : list) frames.push_back(s.frame);

  // Both lookups run before either is judged, so the window list is queried even when the focused
  // window will succeed.
  const auto focused = focusedWindowFrame(windows, permissions);
  const auto listed = frontmostWindowBounds(windows);
  // A candidate that fails the trust test or lies on no screen falls through to the next one.
  // After the window-list candidate there is nothing left to try.
  for (const auto& [found, source] : {std::pair{focused, Source::accessibility}, std::pair{listed, Source::windowList}}) {
    if (!found) continue;
    const platform::Rect rect = ThrowFlight::cocoaRect(*found, H);
    if (!ThrowFlight::isTrustworthy(rect, frames)) continue;
    if (auto shown = screen(rect, list)) return Resolved{rect, std::move(*shown), source};
  }
  return std::nullopt;
}

}  // namespace tolvane::ThrowTarget
