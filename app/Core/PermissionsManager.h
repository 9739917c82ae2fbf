#pragma once
// The three grants dictation needs, as observable fields for the permissions
// window and the menu-bar panel, and the requests that ask for them. The
// fields change only in refresh(): requests never touch them, and what the
// desktop answers shows at the next refresh. The manager never polls by
// itself; the coordinator refreshes it.
//
// Main thread only.

#include "platform/core/Published.h"

#include <string>

namespace platform {
class Permissions;
}

namespace tolvane {

class PermissionsManager {
public:
  // The settings pane address is this prefix followed by the pane's anchor.
  static constexpr const char* settingsURLPrefix = "x-apple.systempreferences:com.apple.preference.security?";
  static constexpr const char* microphonePane = "Privacy_Microphone";
  static constexpr const char* accessibilityPane = "Privacy_Accessibility";
  static constexpr const char* inputMonitoringPane = "Privacy_ListenEvent";

  // Reads nothing yet: every field is false until the first refresh().
  // `permissions` must outlive the manager.
  explicit PermissionsManager(platform::Permissions& permissions);
  PermissionsManager(const PermissionsManager&) = delete;
  PermissionsManager& operator=(const PermissionsManager&) = delete;

  platform::ChangeNotifier objectWillChange;
  platform::Published<bool> microphone{false, &objectWillChange};
  platform::Published<bool> accessibility{false, &objectWillChange};
  platform::Published<bool> inputMonitoring{false, &objectWillChange};

  bool allGranted() const { return *microphone && *accessibility && *inputMonitoring; }
  // The key listener needs accessibility and input monitoring, not the microphone.
  bool canListenForHotkey() const { return *accessibility && *inputMonitoring; }

  // Reads the three grants and assigns every field, also an unchanged one.
  void refresh();

  // Asks when the user has never been asked; otherwise opens the microphone pane.
  void requestMicrophone();
  // Asks only when the user has never been asked.
  void requestMicrophoneIfUndetermined();
  // Shows the trust prompt (when not trusted yet) and always opens the accessibility pane.
  void requestAccessibility();
  // Asks for access, and opens the pane when access had been denied.
  void requestInputMonitoring();

private:
  void openPane(const std::string& anchor);

  platform::Permissions& permissions_;
};

}  // namespace tolvane
