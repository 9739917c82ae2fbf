/*
 * Turns the platform's permission queries into three bool fields and request actions. Each request
 * either asks through the platform's prompt or opens the matching privacy pane, whose address is
 * the prefix plus the pane's anchor.
 */
#include "app/Core/PermissionsManager.h"

#include "platform/permissions/Permissions.h"

namespace tolvane {

using platform::InputMonitoringAccess;
using platform::MicrophoneAuthorization;

PermissionsManager::PermissionsManager(platform::Permissions& permissions) : permissions_(permissions) {}

void PermissionsManager::refresh() {
  const MicrophoneAuthorization microphoneStatus = permissions_.microphoneAuthorization();
  const InputMonitoringAccess inputAccess = permissions_.inputMonitoringAccess();
  // Only "authorized" counts; any other status, not-yet-asked included, leaves the field false.
  microphone = microphoneStatus == MicrophoneAuthorization::authorized;
  accessibility = permissions_.isAccessibilityTrusted();
  inputMonitoring = inputAccess == InputMonitoringAccess::granted;
}

void PermissionsManager::requestMicrophone() {
  // Never asked gives the prompt; any other status opens the pane instead.
  if (permissions_.microphoneAuthorization() == MicrophoneAuthorization::notDetermined)
    permissions_.requestMicrophoneAccess();
  else
    openPane(microphonePane);
}

void PermissionsManager::requestMicrophoneIfUndetermined() {
  if (permissions_.microphoneAuthorization() == MicrophoneAuthorization::notDetermined)
    permissions_.requestMicrophoneAccess();
}

void PermissionsManager::requestAccessibility() {
  permissions_.promptForAccessibilityTrust();
  openPane(accessibilityPane);
}

void PermissionsManager::requestInputMonitoring() {
  // Read before the request, so only a denial known beforehand opens the pane. A first request
  // shows just the prompt.
  const InputMonitoringAccess before = permissions_.inputMonitoringAccess();
  permissions_.requestInputMonitoringAccess();
  if (before == InputMonitoringAccess::denied) openPane(inputMonitoringPane);
}

void PermissionsManager::openPane(const std::string& anchor) {
  permissions_.openSettings(settingsURLPrefix + anchor);
}

}  // namespace tolvane
