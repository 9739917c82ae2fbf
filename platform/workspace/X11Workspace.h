#pragma once
// The workspace of an X11 desktop:
// - the frontmost application is the class name in the WM_CLASS property of
//   the window the window manager names in the root window's
//   _NET_ACTIVE_WINDOW (EWMH), for example "firefox" or "org.gnome.Terminal";
//   the instance name stands in when the class is empty. Without a window
//   manager that publishes the active window, or without a display, there is none;
// - URLs and folders open with `xdg-open`, and a file is revealed by opening
//   the folder that holds it. The program is started directly with an
//   argument vector, never through a shell, so no part of an address or a
//   file name is ever read as a command; the child is reaped in the background;
// - reduce-motion follows the desktop's "enable-animations" setting, read
//   afresh at every call (desktopReducesMotion).

#include "platform/workspace/Workspace.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct _XDisplay;

namespace platform {

class X11Workspace final : public Workspace {
public:
  // `display` empty: the DISPLAY variable. `opener` is the program that opens
  // URLs and folders, looked up on PATH.
  explicit X11Workspace(std::string display = {}, std::string opener = "xdg-open");
  ~X11Workspace() override;
  X11Workspace(const X11Workspace&) = delete;
  X11Workspace& operator=(const X11Workspace&) = delete;

  std::optional<std::string> frontmostApplicationID() override;
  bool openURL(const std::string& url) override;
  bool revealFile(const std::filesystem::path& file) override;
  bool reduceMotion() override;

  // Starts `arguments[0]` (looked up on PATH) with the arguments as given and
  // without waiting for it; false when it cannot be started.
  static bool spawnDetached(const std::vector<std::string>& arguments);

private:
  _XDisplay* connection();

  std::string display_;
  std::string opener_;
  _XDisplay* connection_ = nullptr;
  bool connectionTried_ = false;
};

}  // namespace platform
