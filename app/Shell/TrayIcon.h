#pragma once
// The application's icon in the desktop's system tray, with a menu that
// stands in for the menu-bar panel: the dictation status, the warm-up and
// permissions notes, the last transcript, the recording row, the model
// choice, the preferences and quit. Everything from outside (a transcript,
// an error message) is shown as plain text.
//
// Without a system tray the application still runs; available() tells.
// Main thread only; the coordinator outlives the icon.

#include <memory>

namespace tolvane {

class AppState;

class TrayIcon {
public:
  explicit TrayIcon(AppState& appState);
  ~TrayIcon();
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  // Whether the desktop has a system tray to show the icon in.
  static bool available();

private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace tolvane
