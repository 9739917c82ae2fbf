#pragma once
// Desktop windows on an X11 desktop, read from the properties a window
// manager publishes under the EWMH conventions: the root window's
// _NET_ACTIVE_WINDOW and _NET_CLIENT_LIST_STACKING (bottom to top; answered
// front to back), and each window's _NET_WM_PID, _NET_WM_WINDOW_TYPE,
// _NET_WM_DESKTOP and _NET_FRAME_EXTENTS (added around the window's own
// rectangle to give its outer frame). A window that vanishes while it is read
// is left out. Without those root properties or without a display, the
// answers are none and empty.

#include "platform/screens/DesktopWindows.h"

#include <functional>
#include <string>

struct _XDisplay;

namespace platform {

class EwmhDesktopWindows final : public DesktopWindows {
public:
  // `display` empty: the DISPLAY variable. `primaryOrigin` answers where the
  // primary screen's top-left corner lies on the X root window (frames are
  // reported relative to it); by default the root's own origin.
  explicit EwmhDesktopWindows(std::string display = {}, std::function<Point()> primaryOrigin = {});
  ~EwmhDesktopWindows() override;
  EwmhDesktopWindows(const EwmhDesktopWindows&) = delete;
  EwmhDesktopWindows& operator=(const EwmhDesktopWindows&) = delete;

  std::optional<DesktopWindow> activeWindow() override;
  std::vector<DesktopWindow> windowsFrontToBack() override;

private:
  _XDisplay* connection();
  std::optional<DesktopWindow> describe(unsigned long window);

  std::string display_;
  std::function<Point()> primaryOrigin_;
  _XDisplay* connection_ = nullptr;
  bool connectionTried_ = false;
};

}  // namespace platform
