#pragma once
// The desktop's top-level windows as its window manager publishes them.
// Frames are outer frames (decorations included) in top-left points whose
// origin is the top-left corner of the primary screen, y downward. Where the
// desktop cannot tell (no window manager that publishes them, a Wayland
// session, no display), the answers are none and empty. Main thread only.

#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct DesktopWindow {
  std::uint64_t id = 0;
  Rect frame;
  std::optional<std::int64_t> pid;
  // The window type's name without its prefix ("normal", "dialog", "dock",
  // …); "normal" when the window names none.
  std::string type = "normal";
  bool mapped = false;
  // The desktop the window is on; 0xFFFFFFFF means every desktop.
  std::optional<std::uint32_t> desktop;

  bool operator==(const DesktopWindow&) const = default;
};

class DesktopWindows {
public:
  virtual ~DesktopWindows() = default;

  // The window that has the focus.
  virtual std::optional<DesktopWindow> activeWindow() = 0;
  // Every managed window, the frontmost first.
  virtual std::vector<DesktopWindow> windowsFrontToBack() = 0;
};

}  // namespace platform
