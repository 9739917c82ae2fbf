/*
 * Implements the test requests: every call is counted, and prompting and applying the chosen
 * answer happen only in the not-yet-asked state.
 */
#include "platform/permissions/SettablePermissions.h"

namespace platform {

void SettablePermissions::requestMicrophoneAccess() {
  ++microphoneRequests;
  // Once the state is authorized, denied or restricted, requests are still counted but no longer
  // prompt.
  if (microphone != MicrophoneAuthorization::notDetermined) return;
  ++microphonePrompts;
  if (microphoneAnswer) microphone = *microphoneAnswer;
}

bool SettablePermissions::promptForAccessibilityTrust() {
  ++accessibilityPromptCalls;
  if (!accessibilityTrusted) {
    ++accessibilityPrompts;
    // A true answer sticks, so later calls are counted without prompting.
    if (accessibilityAnswer) accessibilityTrusted = *accessibilityAnswer;
  }
  return accessibilityTrusted;
}

bool SettablePermissions::requestInputMonitoringAccess() {
  ++inputMonitoringRequests;
  if (inputMonitoring == InputMonitoringAccess::notAsked) {
    ++inputMonitoringPrompts;
    if (inputMonitoringAnswer) inputMonitoring = *inputMonitoringAnswer;
  }
  return inputMonitoring == InputMonitoringAccess::granted;
}

bool SettablePermissions::openSettings(const std::string& url) {
  // The URL is recorded even when settingsOpen makes the call return false.
  openedSettings.push_back(url);
  return settingsOpen;
}

}  // namespace platform
