/*
 * Answers the permission reads on a Linux desktop by probing. The microphone gets a throwaway
 * audio capture, while accessibility and input monitoring get extension queries on an X connection
 * opened at first need.
 */
#include "platform/permissions/DesktopPermissions.h"

#include "platform/audio/PulseAudioInput.h"
#include "platform/log/SystemLog.h"

#include <X11/Xlib.h>

namespace platform {

DesktopPermissions::DesktopPermissions(std::string display, InputFactory makeInput)
    : display_(std::move(display)), makeInput_(std::move(makeInput)) {
  // Without a factory, each microphone probe creates a new PulseAudioInput.
  if (!makeInput_) makeInput_ = [] { return std::make_unique<PulseAudioInput>(); };
}

MicrophoneAuthorization DesktopPermissions::microphoneAuthorization() {
  // After one successful capture, the answer is cached and no device is opened again.
  if (microphoneOpened_) return MicrophoneAuthorization::authorized;
  auto input = makeInput_();
  // A null input, or one listing no devices, is denied without opening anything.
  if (!input || input->devices().empty()) return MicrophoneAuthorization::denied;
  input->selectDevice(std::nullopt);
  try {
    // The callbacks discard audio and errors. Only an exception from start or stop counts as a
    // denial.
    input->start(1024, [](std::span<const float>, std::size_t) {}, [](const std::string&) {});
    input->stop();
  } catch (const std::exception&) {
    return MicrophoneAuthorization::denied;
  }
  microphoneOpened_ = true;
  return MicrophoneAuthorization::authorized;
}

DesktopPermissions::~DesktopPermissions() {
  if (connection_ != nullptr) XCloseDisplay(connection_);
}

bool DesktopPermissions::displayOffers(const char* extension) {
  // A failed open leaves the pointer null, so the next read tries again.
  if (connection_ == nullptr) connection_ = XOpenDisplay(display_.empty() ? nullptr : display_.c_str());
  if (connection_ == nullptr) return false;
  int opcode = 0, firstEvent = 0, firstError = 0;
  // XQueryExtension returns nonzero when the server offers the extension; the codes it fills in
  // are not used.
  return XQueryExtension(connection_, extension, &opcode, &firstEvent, &firstError) != 0;
}

bool DesktopPermissions::isAccessibilityTrusted() { return displayOffers("XTEST"); }

InputMonitoringAccess DesktopPermissions::inputMonitoringAccess() {
  return displayOffers("RECORD") ? InputMonitoringAccess::granted : InputMonitoringAccess::denied;
}

bool DesktopPermissions::requestInputMonitoringAccess() {
  return inputMonitoringAccess() == InputMonitoringAccess::granted;
}

bool DesktopPermissions::openSettings(const std::string& url) {
  systemLog()->write(LogLevel::info, "TolvaneVoice", "permissions",
                     "this desktop has no settings pane for " + url + "; nothing was opened");
  return false;
}

}  // namespace platform
