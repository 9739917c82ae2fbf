/*
 * Turns the three permission flags and the hold binding's name into the window's rows, the all-set
 * flag and the footer text runs, with no state of its own.
 */
#include "app/Windows/OnboardingViewModel.h"

namespace tolvane {

std::string OnboardingContent::allSetText(const std::string& holdName) {
  // The ** marks make inlineBoldRuns show the name bold; "Right Ctrl" gives "All set! Hold **Right
  // Ctrl** anywhere and start talking."
  return "All set! Hold **" + holdName + "** anywhere and start talking.";
}

OnboardingContent OnboardingContent::make(bool microphone, bool accessibility, bool inputMonitoring,
                                          const std::string& holdName) {
  using Request = PermissionRowContent::Request;
  OnboardingContent content;
  content.rows = {
      {"Microphone", "So Tolvane Voice can hear your voice.", microphone, Request::microphone},
      {"Accessibility", "So the push-to-talk hotkey works system-wide.", accessibility, Request::accessibility},
      {"Input Monitoring", "So it can detect when you hold the hotkey.", inputMonitoring, Request::inputMonitoring},
  };
  // A single false flag gives the two-part instructions footer instead of the all-set line.
  content.allSet = microphone && accessibility && inputMonitoring;
  if (content.allSet) {
    content.footer = {inlineBoldRuns(allSetText(holdName))};
  } else {
    content.footer = {inlineBoldRuns(instructions), inlineBoldRuns(reopenAdvice)};
  }
  return content;
}

}  // namespace tolvane
