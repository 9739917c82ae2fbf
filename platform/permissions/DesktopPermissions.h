#pragma once
// What a Linux desktop can actually grant, read afresh at each call:
// - the microphone is authorized when the sound server lists an input source
//   and the default source can be opened for capture; otherwise denied. There
//   is no prompt to show, so it is never "not determined". Once a capture has
//   been opened the answer stays authorized for the life of this object, so a
//   repeated check does not open the microphone (and light the desktop's
//   recording indicator) again and again;
// - accessibility is trusted when the X display can be opened and offers the
//   XTEST extension that synthetic key events go through;
// - input monitoring is granted when the display offers the RECORD extension
//   that the global key tap listens through; otherwise denied.
// The display connection is opened at the first read that reaches it and
// kept. Nothing here can ask the user: the requests only read again, and the
// desktop has no privacy settings pane to open (openSettings logs and answers
// false).
// On a Wayland session the X display is the compatibility server, whose
// extensions see only the windows of X clients.

#include "platform/audio/AudioInput.h"
#include "platform/permissions/Permissions.h"

#include <functional>
#include <memory>
#include <string>

struct _XDisplay;

namespace platform {

class DesktopPermissions final : public Permissions {
public:
  using InputFactory = std::function<std::unique_ptr<AudioInput>()>;

  // `display` empty: the DISPLAY variable. `makeInput` defaults to the PulseAudio input.
  explicit DesktopPermissions(std::string display = {}, InputFactory makeInput = {});
  ~DesktopPermissions() override;
  DesktopPermissions(const DesktopPermissions&) = delete;
  DesktopPermissions& operator=(const DesktopPermissions&) = delete;

  MicrophoneAuthorization microphoneAuthorization() override;
  void requestMicrophoneAccess() override {}
  bool isAccessibilityTrusted() override;
  bool promptForAccessibilityTrust() override { return isAccessibilityTrusted(); }
  InputMonitoringAccess inputMonitoringAccess() override;
  bool requestInputMonitoringAccess() override;
  bool openSettings(const std::string& url) override;

private:
  bool displayOffers(const char* extension);

  std::string display_;
  // Kept open once reached: a server whose last client leaves resets itself,
  // and refuses connections while it does.
  _XDisplay* connection_ = nullptr;
  InputFactory makeInput_;
  bool microphoneOpened_ = false;
};

}  // namespace platform
