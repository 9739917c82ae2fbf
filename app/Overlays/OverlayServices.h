#pragma once
// The desktop services a drawn overlay works with: the main loop for its
// timers, a maker of floating panels, the screens and windows to place it by,
// the appearance (dark, reduce motion, backdrop), the desktop's events after
// which glass is re-stated, and text measurement.

#include <functional>
#include <memory>

namespace platform {
class Appearance;
class DesktopEvents;
class DesktopWindows;
class MainLoop;
class OverlayPanel;
class Permissions;
class Screens;
class TextMeasurer;
}  // namespace platform

namespace tolvane {

struct OverlayServices {
  platform::MainLoop& loop;
  std::function<std::unique_ptr<platform::OverlayPanel>()> makePanel;
  platform::Screens& screens;
  platform::DesktopWindows& windows;
  platform::Permissions& permissions;
  platform::Appearance& appearance;
  platform::DesktopEvents& events;
  platform::TextMeasurer& text;
};

}  // namespace tolvane
