#pragma once
// The grants dictation needs from the desktop: the microphone (to record),
// accessibility (to post key events into other applications and read their
// focused window) and input monitoring (to listen to global key events).
// The status codes keep the values the rest of the system reasons about.

#include <string>

namespace platform {

enum class MicrophoneAuthorization { notDetermined = 0, restricted = 1, denied = 2, authorized = 3 };

enum class InputMonitoringAccess { granted = 0, denied = 1, notAsked = 2 };

class Permissions {
public:
  virtual ~Permissions() = default;

  // Main thread only, like their caller; each call reads the current truth.
  virtual MicrophoneAuthorization microphoneAuthorization() = 0;
  // Asks the user when the desktop can ask; the answer shows in later reads.
  virtual void requestMicrophoneAccess() = 0;

  virtual bool isAccessibilityTrusted() = 0;
  // As isAccessibilityTrusted(), showing the desktop's prompt when it has one
  // and the process is not trusted yet.
  virtual bool promptForAccessibilityTrust() = 0;

  virtual InputMonitoringAccess inputMonitoringAccess() = 0;
  // Asks the user when the desktop can ask; returns whether access is granted.
  virtual bool requestInputMonitoringAccess() = 0;

  // Opens the desktop's settings at `url`; false when nothing was opened.
  virtual bool openSettings(const std::string& url) = 0;
};

}  // namespace platform
