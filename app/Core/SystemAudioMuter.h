#pragma once
// Mutes the default output while the user dictates and restores it after.
// A mute the user set is never taken over: restore() only undoes this muter's
// own mute. Main thread only.

#include "platform/audio/OutputMute.h"

#include <optional>

namespace tolvane {

class SystemAudioMuter {
public:
  explicit SystemAudioMuter(platform::OutputMute& output) : output_(output) {}
  // Leaving the process (or a test) never leaves the output muted by us.
  ~SystemAudioMuter() { restore(); }
  SystemAudioMuter(const SystemAudioMuter&) = delete;
  SystemAudioMuter& operator=(const SystemAudioMuter&) = delete;

  void muteForDictation();
  void restore();

  std::optional<platform::OutputMute::DeviceID> mutedDeviceID() const { return mutedDeviceID_; }

private:
  platform::OutputMute& output_;
  std::optional<platform::OutputMute::DeviceID> mutedDeviceID_;
};

}  // namespace tolvane
