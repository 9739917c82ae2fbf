#pragma once
// The window a throw lands in: the desktop's focused window, read only when
// the accessibility grant is given, else the front window of the focused
// window's process in the window manager's list. Both are read before either
// is judged; a rectangle that fails the trust test (ThrowFlight) or lies on
// no screen counts as none. A desktop that cannot answer gives none, and the
// text is then inserted without a throw. Window frames come top-left from
// the primary screen's top-left corner; answers are global y-up points.
// Main thread only; keeps no state.

#include "platform/permissions/Permissions.h"
#include "platform/screens/DesktopWindows.h"
#include "platform/screens/Screens.h"

#include <optional>
#include <string>
#include <vector>

namespace tolvane::ThrowTarget {

enum class Source { accessibility, windowList };

// "AXFocusedWindow" and "CGWindowList", the names targets are logged by.
std::string name(Source source);
std::optional<Source> sourceNamed(const std::string& name);

struct Resolved {
  platform::Rect rect;
  platform::ScreenInfo screen;
  Source source;
};

std::optional<Resolved> resolve(platform::Screens& screens, platform::DesktopWindows& windows,
                                platform::Permissions& permissions);

// The focused window's outer frame (top-left), or none without the grant.
std::optional<platform::Rect> focusedWindowFrame(platform::DesktopWindows& windows,
                                                 platform::Permissions& permissions);
// The frame (top-left) of the first window, front to back, of the focused
// window's process that is an ordinary window, mapped, on the focused
// window's desktop and at least ThrowFlight::minTargetSize.
std::optional<platform::Rect> frontmostWindowBounds(platform::DesktopWindows& windows);
// The screen holding the rectangle's centre, else the one overlapping it
// most (the earlier on equal overlaps); none for an empty rectangle.
std::optional<platform::ScreenInfo> screen(const platform::Rect& rect, const std::vector<platform::ScreenInfo>& screens);

}  // namespace tolvane::ThrowTarget
