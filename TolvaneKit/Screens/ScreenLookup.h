#pragma once
// Which screen an overlay belongs on: the screen of the focused window, the
// screen under the pointer, or the primary screen (callers try them in that
// order), plus a visibility test for a frame and a screen's display number.
// Screen frames are global y-up points (platform::Screens); window frames
// come top-left from the primary screen's top-left corner and convert with
// the primary screen's height. No lookup fails: each answers none instead.
// Main thread only.

#include "platform/permissions/Permissions.h"
#include "platform/screens/DesktopWindows.h"
#include "platform/screens/Screens.h"

#include <cstdint>
#include <optional>

namespace tolvane::kit::ScreenLookup {

std::optional<platform::ScreenInfo> primary(platform::Screens& screens);

std::optional<platform::ScreenInfo> withCursor(platform::Screens& screens);

// The screen showing the desktop's focused window: the one holding its
// centre, else the one it overlaps most (the earlier on equal overlaps).
// With fewer than two screens, or without the accessibility grant, the
// window is not read at all.
std::optional<platform::ScreenInfo> withFocusedWindow(platform::Screens& screens, platform::DesktopWindows& windows,
                                                       platform::Permissions& permissions);

// True when some single screen shows at least `minVisible` of the frame's area.
bool frameIsVisible(platform::Screens& screens, const platform::Rect& frame, double minVisible = 0.4);

std::optional<std::uint32_t> displayID(const platform::ScreenInfo& screen);

// Whether a y-up point lies in a rectangle, counting the left and top edges
// in and the right and bottom edges out, so a point on an edge two screens
// share belongs to exactly one of them.
bool mouseInRect(const platform::Point& point, const platform::Rect& rect);

}  // namespace tolvane::kit::ScreenLookup
