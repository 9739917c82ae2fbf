#pragma once
// Permissions whose answers a test sets, recording every request. A request
// made while the user has not been asked counts as a prompt and, when the
// test has chosen an answer, records it as the user's answer.

#include "platform/permissions/Permissions.h"

#include <optional>
#include <string>
#include <vector>

namespace platform {

class SettablePermissions final : public Permissions {
public:
  MicrophoneAuthorization microphone = MicrophoneAuthorization::notDetermined;
  bool accessibilityTrusted = false;
  InputMonitoringAccess inputMonitoring = InputMonitoringAccess::notAsked;

  // What the user answers to the next prompt; nothing leaves the state unasked.
  std::optional<MicrophoneAuthorization> microphoneAnswer;
  std::optional<bool> accessibilityAnswer;
  std::optional<InputMonitoringAccess> inputMonitoringAnswer;

  int microphoneRequests = 0;
  int microphonePrompts = 0;
  int accessibilityPrompts = 0;  // prompts shown: only while not trusted
  int accessibilityPromptCalls = 0;
  int inputMonitoringRequests = 0;
  int inputMonitoringPrompts = 0;
  std::vector<std::string> openedSettings;
  bool settingsOpen = true;  // what openSettings answers

  MicrophoneAuthorization microphoneAuthorization() override { return microphone; }
  void requestMicrophoneAccess() override;
  bool isAccessibilityTrusted() override { return accessibilityTrusted; }
  bool promptForAccessibilityTrust() override;
  InputMonitoringAccess inputMonitoringAccess() override { return inputMonitoring; }
  bool requestInputMonitoringAccess() override;
  bool openSettings(const std::string& url) override;
};

}  // namespace platform
