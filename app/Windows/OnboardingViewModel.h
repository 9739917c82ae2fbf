#pragma once
// What the permissions window shows: one row per permission with its state,
// and one of two footers, as a pure function of the permission flags and the
// hold binding. Texts that would name the other platform's computer or its
// fn key say the same thing truthfully for this desktop. Holds no Qt types.

#include "app/Windows/InlineBold.h"

#include <string>
#include <vector>

namespace tolvane {

class PermissionsManager;

struct PermissionRowContent {
  enum class Request { microphone, accessibility, inputMonitoring };
  std::string title;
  std::string detail;
  bool granted = false;
  Request request = Request::microphone;
  bool operator==(const PermissionRowContent&) const = default;
};

struct OnboardingContent {
  static constexpr const char* windowTitle = "Welcome to Tolvane Voice";
  static constexpr const char* subtitle = "Two-tap setup · 100% on-device · nothing leaves this computer";
  static constexpr const char* grantedText = "Granted";
  static constexpr const char* enableTitle = "Enable";
  static constexpr const char* doneTitle = "Done";
  static constexpr const char* instructions =
      "Tap **Enable** on each — this desktop has no settings page for them, so Tolvane Voice checks this "
      "computer again.";
  static constexpr const char* reopenAdvice =
      "If your desktop offers **Quit & Reopen**, choose it. The permission won't take effect until you do, "
      "and this window will pick up right where you left off.";
  static constexpr double width = 460;

  std::vector<PermissionRowContent> rows;
  bool allSet = false;
  // allSet: the one line beside "Done"; otherwise the two instruction texts.
  std::vector<std::vector<TextRun>> footer;

  // `holdName`: the hold binding's display name with fn named for this desktop.
  static OnboardingContent make(bool microphone, bool accessibility, bool inputMonitoring,
                                const std::string& holdName);
  // "All set! Hold **<holdName>** anywhere and start talking."
  static std::string allSetText(const std::string& holdName);
};

}  // namespace tolvane
