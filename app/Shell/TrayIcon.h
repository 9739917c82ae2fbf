#pragma once
// The application's icon in the desktop's system tray. Clicking it opens the
// menu-bar panel (MenuBarView) beside the icon, or at the pointer where the
// tray does not tell where the icon is. Its context menu, for trays that
// only show menus, carries "Open…" (the panel), "Preferences…" and "Quit". The tooltip names the dictation status, and
// the note of dictation without clean-up while there is one.
//
// Without a system tray the application still runs; available() tells.
// Main thread only; the coordinator outlives the icon.

#include "app/Windows/MenuBarView.h"

#include <memory>

namespace tolvane {

class AppState;

class TrayIcon {
public:
  static constexpr const char* openTitle = "Open…";
  static constexpr const char* preferencesTitle = "Preferences…";
  static constexpr const char* quitTitle = "Quit";

  TrayIcon(AppState& appState, MenuBarShell shell);
  ~TrayIcon();
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  // Whether the desktop has a system tray to show the icon in.
  static bool available();

  // What a click on the icon does: opens the panel.
  void openPanel();
  MenuBarView& panel();

private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace tolvane
